#include "ui/data_dir_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace orvel {

namespace {

QLineEdit* NameField(const QFileDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QPushButton* ChooseButton(const QFileDialog& dialog)
{
    const auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return box ? box->button(QDialogButtonBox::Open) : nullptr;
}

} // namespace

TDataDirDialog::TDataDirDialog(QWidget* parent, const QString& caption) : QFileDialog(parent, caption)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    setViewMode(QFileDialog::Detail);
    // Qt enables Choose for an empty field (it takes the folder shown) and
    // disables it for a folder still to be made; the button follows this
    // dialog's rule instead, whenever Qt changes it.
    if (QPushButton* choose = ChooseButton(*this))
        choose->installEventFilter(this);
    if (QLineEdit* field = NameField(*this)) {
        // Qt fills an emptied field with the name of the folder shown while
        // that folder is still being read; the field is the user's alone.
        disconnect(field, SIGNAL(textChanged(QString)), this, SLOT(_q_autoCompleteFileName(QString)));
        connect(field, &QLineEdit::textChanged, this, &TDataDirDialog::UpdateChooseButton);
    }
    connect(this, &QFileDialog::directoryEntered, this, &TDataDirDialog::UpdateChooseButton);
}

QString TDataDirDialog::StartFolder()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return !music.isEmpty() && QFileInfo(music).isDir() ? music : QDir::homePath();
}

void TDataDirDialog::Propose(const QString& startFolder, const QString& proposedName)
{
    chosen_.clear();
    setDirectory(startFolder);
    if (QLineEdit* field = NameField(*this))
        field->setText(proposedName);
    UpdateChooseButton();
}

QString TDataDirDialog::NamedFolder() const
{
    const QLineEdit* field = NameField(*this);
    const QString name = field ? field->text().trimmed() : QString();
    if (name.isEmpty())
        return {};
    return QDir::cleanPath(QDir(directory().absolutePath()).absoluteFilePath(name));
}

bool TDataDirDialog::CanChoose() const
{
    const QString folder = NamedFolder();
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    // An existing folder, or a new one in an existing folder.
    return info.isDir() || (!info.exists() && QFileInfo(info.absolutePath()).isDir());
}

void TDataDirDialog::UpdateChooseButton()
{
    if (QPushButton* choose = ChooseButton(*this); choose && choose->isEnabled() != CanChoose())
        choose->setEnabled(CanChoose());
}

bool TDataDirDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && watched == ChooseButton(*this))
        UpdateChooseButton();
    return QFileDialog::eventFilter(watched, event);
}

void TDataDirDialog::accept()
{
    if (!CanChoose())
        return;
    const QString folder = NamedFolder();
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return;
    // The named folder alone: Qt's own choice would add whatever the view
    // has selected.
    chosen_ = folder;
    QDialog::accept();
}

} // namespace orvel
