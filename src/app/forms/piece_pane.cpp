/*
 * Ties a folder's file list to a read-only text box. ShowFolder fills the list and selects its
 * first file; the list's fileChanged then leads to FileListBoxChange, which reads the file through
 * paneText_ and shows it. Double click and Enter are passed on as playRequested.
 */
#include "app/forms/piece_pane.h"

#include "app/forms/file_list_box.h"
#include "app/pane_text.h"
#include "base/utf8_text.h"
#include "fetch/unlha_archive.h"
#include "ui/error_report.h"
#include "ui/list_popup.h"

#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>

namespace orvel {

TPiecePane::TPiecePane(QSplitter& side)
    : QObject(&side), paneText_([](const std::string& path) { return PaneText(path); })
{
    FileListBox = new TFileListBox(&side);
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    TextMemo = new QPlainTextEdit(&side);
    TextMemo->setObjectName(QStringLiteral("TextMemo"));
    TextMemo->setReadOnly(true);
    TextMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    connect(FileListBox, &TFileListBox::fileChanged, this, Reported([this] { FileListBoxChange(); }));
    connect(FileListBox, &QListWidget::itemDoubleClicked, this, &TPiecePane::playRequested);
    connect(FileListBox, &TFileListBox::enterPressed, this, &TPiecePane::playRequested);
    popup_ = new TListPopup(*FileListBox);
}

void TPiecePane::SetPopupMenu(QMenu* menu)
{
    popup_->SetMenu(menu);
}

void TPiecePane::ShowFolder(const QString& folder)
{
    // What an extraction killed midway left there is no file of the piece.
    if (!folder.isEmpty())
        RemoveStaleExtractionTemps(folder.toStdString());
    // Emptying the list first resets the path it last reported. Without this, showing the same
    // folder again with the same first file would bring no fileChanged, and a changed text would
    // not be read again.
    FileListBox->SetDirectory(QString());
    FileListBox->SetDirectory(folder);
    if (FileListBox->count() > 0)
        FileListBox->setCurrentRow(0);
    // Does nothing if selecting the first row has already been reported.
    FileListBox->Click();
}

QString TPiecePane::SelectedFile() const
{
    return FileListBox->FileName();
}

void TPiecePane::FileListBoxChange()
{
    // Cleared before anything can return or fail, so the previous file's text never stays beside
    // another file, such as a sound file.
    TextMemo->clear();
    const QString name = FileListBox->FileName();
    const QFileInfo info(name);
    // Also covers a file deleted since the folder was listed.
    if (name.isEmpty() || !info.isFile())
        return;
    // Only the part after the last dot counts, in any letter case: "song.old.TXT" gives "txt".
    const QString extension = info.suffix().toLower();
    if (extension == QLatin1String("mus") || extension == QLatin1String("txt") || extension == QLatin1String("htm") ||
        extension == QLatin1String("html")) {
        QString shown = FromUtf8(paneText_(name.toStdString()));
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        TextMemo->setPlainText(shown);
        TextMemo->moveCursor(QTextCursor::Start);
        TextMemo->ensureCursorVisible();
    }
}

} // namespace orvel
