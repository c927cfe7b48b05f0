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
    // An error raised while the work begins (no memory for the stream) ends
    // the job like any failure; the error report shows it.
    try {
        Run();
    } catch (const std::exception& e) {
        Finish(TFailure::Of(FailureKind::Error, {}, QString::fromUtf8(e.what())));
        Stop();
    }
}

void TJob::Cancel()
{
    if (finished_)
        return;
    Finish(TFailure::Of(FailureKind::Cancelled));
    Stop();
}

void TJob::Finish(const TFailure& result)
{
    if (finished_)
        return;
    finished_ = true;
    result_ = result;
    // From the event loop: the caller of Start, Cancel or of whatever ended
    // the work goes on undisturbed. A job deleted meanwhile says nothing.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(result_); }, Qt::QueuedConnection);
}

} // namespace orvel
