#pragma once

#include <QString>

#include <functional>
#include <string>

namespace orvel {

class TJob;
struct TStatus;

// How the window shows a job a flow hands it.
enum class TJobView {
    UpdateDialog,  // the catalogue update's dialog (a TUpdateJob)
    ArchiveDialog, // the archive download dialog (a TFetchJob)
    StatusBar,     // the status bar, with progress and Cancel, the window free to use
};

// What a flow asks of the main window: the status line, the dialogs and the
// status bar that show its jobs, questions and messages, the file pane, and
// the error report.
class TFlowWindow {
public:
    virtual ~TFlowWindow() = default;

    // Shows a text in the status line.
    virtual void ShowStatus(const TStatus& status) = 0;

    // Shows job until it has ended, as view says (text: what a job in the
    // status bar does); the user's Cancel there cancels it. The window
    // never starts a job: the flow does, once it is shown.
    virtual void Track(TJob& job, TJobView view, const QString& text = {}) = 0;

    // Asks a yes-or-no question, No the default unless yesByDefault; answer
    // runs with the user's answer, once. name: the question's object name.
    // Returns what withdraws the question while it is open, answering No.
    virtual std::function<void()> Ask(const QString& name, const QString& question,
                                      std::function<void(bool yes)> answer, bool yesByDefault = false) = 0;
    // Tells the user message; closed runs once the box is closed.
    virtual void Tell(const QString& message, std::function<void()> closed) = 0;
    // The program's standard error report.
    virtual void ReportError(const QString& message) = 0;

    // Shows the whole catalogue again, keeping the selected piece.
    virtual void RestoreDatabase() = 0;
    // Shows a piece's folder in the file pane with the piece's row selected
    // (when the list shows it).
    virtual void ShowPiece(const std::string& file, const QString& folder) = 0;
};

} // namespace orvel
