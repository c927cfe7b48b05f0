#pragma once

#include <QObject>

#include <functional>

namespace orvel {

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

} // namespace orvel
