#pragma once

#include "base/failure.h"

#include <QObject>

namespace orvel {

// A piece of long work driven by the running event loop: started once,
// reporting progress, cancelled at any moment, and ending with exactly one
// finished signal that carries its failure (None when it did what it was
// asked). finished comes from the event loop (at once from the event that
// ended the work), never from inside Start() or Cancel(), so whoever starts
// or cancels a job is never re-entered. A job destroyed before it finished
// stops its work and says nothing. What shows a job (a dialog, the status
// bar) hears of its end through ending, just before its owner hears
// finished, so the owner never depends on the order of connections. A job
// set to go by itself is deleted from the event loop once it has said
// finished: its owner holds a QPointer, or nothing, and lets go of a job
// it no longer waits for by cancelling it.
class TJob : public QObject {
    Q_OBJECT
public:
    explicit TJob(QObject* parent = nullptr);
    ~TJob() override;

    // Starts the work, once. A job cancelled before it starts never starts.
    // An error raised as the work begins ends the job with Error.
    void Start();
    // Wins whenever it comes before finished was emitted: the work stops at
    // once and finished reports Cancelled.
    void Cancel();

    // Deleted from the event loop once finished has been said (as a KJob
    // is); off by default, for jobs a caller keeps on its stack.
    void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }

    bool IsStarted() const { return started_; }
    bool IsFinished() const { return finished_; }
    // The failure finished reported (or is about to report).
    const TFailure& Result() const { return result_; }

signals:
    // done of total units (bytes); total -1 when not known yet.
    void progress(qint64 done, qint64 total);
    // What the job does now, in the user's words, for a job that does one
    // thing after another ("Fetching 3 of 137: m00710.lzh").
    void described(const QString& text);
    // The job began a step of its own ("Extracting m00710.lzh"), whose
    // progress follows.
    void stepped(const QString& text);
    // The job has ended, for what shows it; finished follows at once.
    void ending(const orvel::TFailure& result);
    void finished(const orvel::TFailure& result);

protected:
    // Begins the work; it ends with Finish(), now or later.
    virtual void Run() = 0;
    // Stops the work at once; nothing of it may report afterwards.
    virtual void Stop() {}
    // Ends the job with result; only the first call counts.
    void Finish(const TFailure& result);

private:
    void Announce();

    bool started_ = false;
    bool finished_ = false;
    bool autoDelete_ = false;
    int callDepth_ = 0; // inside Start or Cancel
    TFailure result_;
};

} // namespace orvel
