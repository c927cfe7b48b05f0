#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QPlainTextEdit;
class QSplitter;
class QMenu;

namespace orvel {

class TFileListBox;
class TListPopup;

// The lower pane of the main window: the files of one piece's folder on the
// left, the text of the selected ".mus", ".txt", ".htm" or ".html" file on
// the right, converted from Shift_JIS. What an extraction killed midway left
// in a folder is swept away when the folder is shown.
class TPiecePane : public QObject {
    Q_OBJECT
public:
    // Builds the file list and the text box on side.
    explicit TPiecePane(QSplitter& side);

    // Shows folder with its first file selected and read; an empty folder
    // name shows no files at all.
    void ShowFolder(const QString& folder);
    // The file selected, with its folder; empty when none.
    QString SelectedFile() const;
    // Reads the texts with reader instead (a test's, that may fail).
    void SetPaneText(std::function<std::string(const std::string& path)> reader) { paneText_ = std::move(reader); }
    // The pop-up the file list opens on a right click, the Menu key
    // or Shift+F10.
    void SetPopupMenu(QMenu* menu);

    TFileListBox* FileListBox = nullptr;
    QPlainTextEdit* TextMemo = nullptr;

signals:
    // A double click or Enter on a file: it is played.
    void playRequested();

private:
    void FileListBoxChange();

    std::function<std::string(const std::string& path)> paneText_;
    TListPopup* popup_ = nullptr;
};

} // namespace orvel
