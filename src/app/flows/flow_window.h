#pragma once

#include <QString>

#include <functional>
#include <string>

namespace orvel {

class TFetchJob;
class TJob;
class TUpdateJob;

// What a flow asks of the main window: the status line, the dialogs and the
// status bar that show its jobs, questions and messages, the file pane, and
// the error report.
class TFlowWindow {
public:
    virtual ~TFlowWindow() = default;

    // Shows text in the status line; detail, shown beside it: why a step
    // failed, in plain words, or what it did.
    virtual void ShowStatus(const QString& text, const QString& detail = {}) = 0;

    // Shows a job in the window's dialog for it, which starts the job once
    // it is on screen, cancels it on the user's word and closes when the
    // job has finished (before the flow hears of it).
    virtual void ShowUpdateJob(TUpdateJob& job) = 0;
    virtual void ShowFetchJob(TFetchJob& job) = 0;
    // Starts a job shown in the status bar, with its progress and a Cancel
    // button, while the window stays free to use.
    virtual void ShowBackgroundJob(TJob& job, const QString& text) = 0;

    // Asks a yes-or-no question, No the default unless yesByDefault; answer
    // runs with the user's answer. name: the question's object name.
    virtual void Ask(const QString& name, const QString& question, std::function<void(bool yes)> answer,
                     bool yesByDefault = false) = 0;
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
