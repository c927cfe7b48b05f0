#pragma once

#include "app/flows/flow_window.h"

#include <QObject>

#include <functional>

namespace orvel {

class TJob;
struct TFailure;
struct TPiece;

// What one user command sets going (an update, a fetch, an extraction, a
// start of Muse): it takes what it acts on when it starts, runs on the
// event loop through its jobs, and ends with finished, exactly once a run.
class TFlow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool IsRunning() const { return running_; }
    // Cancels the job the flow waits for; the flow then ends as it does
    // for a user's Cancel.
    virtual void Cancel() {}

signals:
    // The flow has begun to act (a command that had nothing to do never
    // begins), and has ended.
    void started();
    void finished();

protected:
    // Hands job, which the flow owns from now on, to window to be shown as
    // view says, and starts it once it is shown: a dialog 100 ms after it
    // opened, as the user has always seen it on screen before the site is
    // asked anything; the status bar at once. The job goes by itself once
    // finished; connect to it before.
    void Launch(TFlowWindow& window, TJob& job, TJobView view, const QString& text = {});

    void Begin()
    {
        running_ = true;
        emit started();
    }
    void End()
    {
        if (!running_)
            return;
        running_ = false;
        emit finished();
    }

private:
    bool running_ = false;
};

// The one busy state of the window: at most one flow runs in the
// foreground, and a command that would start another is refused; beside it
// at most one runs in the background (a batch of fetches), while the window
// stays free for what does not write (browsing, reading, playing). The
// window enables its commands from it.
class TFlowRunner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool IsBusy() const { return running_ != nullptr; }
    TFlow* Running() const { return running_; }
    TFlow* Background() const { return background_; }
    // Calls start, which starts flow, unless a flow runs in the foreground
    // already (false). Busy until flow finishes; also when start finishes
    // it at once.
    bool Run(TFlow& flow, const std::function<void()>& start);
    // The same in the background, refused while any flow runs.
    bool RunInBackground(TFlow& flow, const std::function<void()>& start);

signals:
    // The foreground or the background changed.
    void busyChanged(bool busy);

private:
    bool Start(TFlow*& slot, TFlow& flow, QMetaObject::Connection& connection, const std::function<void()>& start);
    void Finished(TFlow*& slot, QMetaObject::Connection& connection);

    TFlow* running_ = nullptr;
    TFlow* background_ = nullptr;
    QMetaObject::Connection connection_;
    QMetaObject::Connection backgroundConnection_;
};

// An extraction of piece has ended with result: a failure is told, and the
// piece's folder is shown with its row selected, also when the user moved
// to another row meanwhile (this is the piece the user asked for).
void ShowExtraction(TFlowWindow& window, const TPiece& piece, const TFailure& result);

} // namespace orvel
