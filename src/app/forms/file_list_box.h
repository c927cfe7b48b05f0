#pragma once

#include "ui/list_box_view.h"

#include <QListWidget>
#include <QString>

namespace orvel {

// The files of one folder that match the music, text, web-page, sound and
// video patterns, sorted, without sub-folders. It remembers the full path of
// the selected file and reports a change only when that path differs from
// the one it last reported.
class TFileListBox : public TListBoxView<QListWidget> {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    static const QStringList& Mask();
    // Every row's height.
    static constexpr int RowHeight = 21;

    QString Directory() const { return directory_; }
    // Reads the folder again, even when it is already shown; no file is
    // selected afterwards.
    void SetDirectory(const QString& folder);
    // The folder, "/" and the selected name; empty when none is selected.
    QString FileName() const;
    // Takes the selection as the current file and reports it if it changed.
    void Click();

signals:
    void fileChanged();
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString directory_;
    QString lastNotified_;
};

} // namespace orvel
