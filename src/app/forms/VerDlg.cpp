#include "app/forms/VerDlg.h"

#include "ui/widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace orvel {

TVersionDialog::TVersionDialog(QWidget* parent) : QDialog(parent)
{
    MakeFixedDialog(*this, "VersionDialog", QStringLiteral("OrvelPlayer"), QSize(360, 184));

    MakeLabel(this, "TitleLabel", QStringLiteral("OrvelPlayer"), 24, 24);
    versionLabel_ = MakeLabel(this, "VersionLabel", QString(), 24, 56);
    okButton_ = MakeButton(this, "OkButton", tr("Ok"), 132, 136);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void TVersionDialog::Execute(const QString& versionText)
{
    versionLabel_->setText(versionText);
    versionLabel_->adjustSize();
    okButton_->setFocus();
    // Never moved, so QDialog centres it over the parent on every show.
    exec();
}

void TVersionDialog::keyPressEvent(QKeyEvent* event)
{
    // Ok is the cancel button as well: Esc closes with Ok, not Cancel.
    if (event->matches(QKeySequence::Cancel)) {
        okButton_->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace orvel
