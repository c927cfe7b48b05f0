/*
 * Holds what the flows share: launching a job, the runner's two slots for a foreground and a
 * background flow, and the showing of an extraction. A slot is filled before the flow's start
 * function is called and freed by the flow's finished signal, or by Start itself when the flow
 * threw or never began.
 */
#include "app/flows/flow.h"

#include "app/status_texts.h"
#include "base/job.h"
#include "fetch/piece.h"

#include <QTimer>

#include <chrono>

namespace orvel {

void TFlow::Launch(TFlowWindow& window, TJob& job, TJobView view, const QString& text)
{
    job.setParent(this);
    job.SetAutoDelete(true);
    window.Track(job, view, text);
    // The job is the timer's context, so a job deleted within the 100 ms is never started.
    if (view == TJobView::StatusBar)
        job.Start();
    else
        QTimer::singleShot(std::chrono::milliseconds(100), &job, &TJob::Start);
}

bool TFlowRunner::Run(TFlow& flow, const std::function<void()>& start)
{
    if (running_)
        return false;
    return Start(running_, flow, connection_, start);
}

bool TFlowRunner::RunInBackground(TFlow& flow, const std::function<void()>& start)
{
    if (running_ || background_)
        return false;
    return Start(background_, flow, backgroundConnection_, start);
}

bool TFlowRunner::Start(TFlow*& slot, TFlow& flow, QMetaObject::Connection& connection,
                        const std::function<void()>& start)
{
    slot = &flow;
    // slot and connection refer to the runner's own members, so the lambda may use them after this
    // call returns.
    connection = connect(&flow, &TFlow::finished, this, [this, &slot, &connection] { Finished(slot, connection); });
    emit busyChanged(true);
    try {
        start();
    } catch (...) {
        // A flow that could not start is not running.
        if (slot == &flow)
            Finished(slot, connection);
        throw;
    }
    // A flow that finished inside start() has already freed the slot, hence the check that it
    // still holds this flow.
    if (slot == &flow && !flow.IsRunning())
        Finished(slot, connection); // it had nothing to do
    return true;
}

void TFlowRunner::Finished(TFlow*& slot, QMetaObject::Connection& connection)
{
    // Each run connects anew; a connection left behind would call Finished again on the flow's
    // next run.
    disconnect(connection);
    slot = nullptr;
    emit busyChanged(running_ != nullptr || background_ != nullptr);
}

void ShowExtraction(TFlowWindow& window, const TPiece& piece, const TFailure& result)
{
    if (result.Failed()) {
        if (result.kind == FailureKind::Error)
            window.ReportError(result.detail);
        window.ShowStatus(Failed(ExtractFailedText(piece.file), result));
    }
    window.ShowPiece(piece.file, piece.folder);
}

} // namespace orvel
