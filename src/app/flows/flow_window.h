#pragma once

#include <QString>

#include <cstdint>
#include <string>

class QWidget;

namespace orvel {

// What a flow asks of the main window: the status line, the list's
// selection and marks, the file pane, Muse's settings, and the window that
// the flow's dialogs and questions belong to.
class TFlowWindow {
public:
    virtual ~TFlowWindow() = default;

    // Shows text in the status line at once (pending events are processed);
    // detail, shown beside it: why a step failed, in plain words, or what
    // it did.
    virtual void ShowStatus(const QString& text, const QString& detail = {}) = 0;
    // The selected row of the shown catalogue, -1 when none is selected.
    virtual int SelectedRow() const = 0;
    // The File of the selected row; empty when none is selected.
    virtual std::string SelectedFileName() const = 0;
    // Selects the row of fileName (the first row when there is none), shows
    // it second from the top and shows its folder.
    virtual void SelectByFileName(const std::string& fileName) = 0;
    // Shows the whole catalogue again, keeping the selected piece.
    virtual void RestoreDatabase() = 0;
    // Sets a piece's mark in both catalogues and repaints its row.
    virtual void SetRecordStatus(const std::string& fileName, int status) = 0;
    // Shows folder in the file pane with its first file selected and read.
    virtual void ShowFolder(const QString& folder) = 0;
    // The file selected in the file pane, with its folder; empty when none.
    virtual QString SelectedFile() const = 0;

    virtual QString MusePath() const = 0;
    virtual std::uint32_t MuseOptions() const = 0;
    // Lets the user pick muse.exe; true when a file was picked or one is at
    // the Muse path.
    virtual bool SelectMusePath() = 0;

    virtual QWidget* Window() = 0;
};

} // namespace orvel
