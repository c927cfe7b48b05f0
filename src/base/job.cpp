#include "base/job.h"

#include <QMetaObject>

#include <exception>

namespace orvel {

TJob::TJob(QObject* parent) : QObject(parent) {}

TJob::~TJob() = default;

void TJob::Start()
{
    if (started_ || finished_)
        return;
    started_ = true;
    ++callDepth_;
    // An error raised while the work begins (no memory for the stream) ends
    // the job like any failure; the error report shows it.
    try {
        Run();
    } catch (const std::exception& e) {
        Finish(TFailure::Of(FailureKind::Error, {}, QString::fromUtf8(e.what())));
        Stop();
    }
    --callDepth_;
}

void TJob::Cancel()
{
    if (finished_)
        return;
    ++callDepth_;
    Finish(TFailure::Of(FailureKind::Cancelled));
    Stop();
    --callDepth_;
}

void TJob::Finish(const TFailure& result)
{
    if (finished_)
        return;
    finished_ = true;
    result_ = result;
    // Ended by an event (an answer arrived, a worker ended): said at once,
    // which keeps a chain of jobs as quick as the network. Ended inside
    // Start or Cancel: said from the event loop, so that their caller goes
    // on undisturbed. A job deleted meanwhile says nothing.
    if (callDepth_ == 0)
        Announce();
    else
        QMetaObject::invokeMethod(this, &TJob::Announce, Qt::QueuedConnection);
}

void TJob::Announce()
{
    emit ending(result_);
    emit finished(result_);
    if (autoDelete_)
        deleteLater();
}

} // namespace orvel
