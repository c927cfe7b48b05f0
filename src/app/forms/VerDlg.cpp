#include "app/forms/VerDlg.h"

#include "ui/widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace orvel {

TVersionDialog::TVersionDialog(QWidget* parent) : QDialog(parent)
{
    MakeFixedDialog(*this, "VersionDialog", QStringLiteral("OrvelPlayer"), QSize(360, 184));

    auto* titleLabel = new QLabel(QStringLiteral("OrvelPlayer"), this);
    titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->adjustSize();
    titleLabel->move(24, 24);

    versionLabel_ = new QLabel(this);
    versionLabel_->setObjectName(QStringLiteral("VersionLabel"));
    versionLabel_->setTextFormat(Qt::PlainText);
    versionLabel_->move(24, 56);

    okButton_ = new QPushButton(QStringLiteral("Ok"), this);
    okButton_->setObjectName(QStringLiteral("OkButton"));
    okButton_->setGeometry(132, 136, 88, 24);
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
