/*
 * Chains two child jobs, the save and then the extraction, through Step, which makes a job,
 * reports it and routes its result to the handler for that step. step_ names the one child whose
 * result still counts, and both a new step and Stop change it. Listeners may cancel from inside a
 * signal, so IsFinished is asked again after each emit.
 */
#include "fetch/store_piece_job.h"

#include "base/utf8_text.h"
#include "fetch/piece_jobs.h"
#include "net/download_stream.h"

#include <utility>

namespace orvel {

// jobs is kept by reference and used again when the save has ended, so it must outlive this job's
// last step.
TStorePieceJob::TStorePieceJob(TPieceJobs& jobs, std::shared_ptr<const TDownloadSTream> archive, TPiece piece,
                               QObject* parent)
    : TJob(parent), jobs_(jobs), archive_(std::move(archive)), piece_(std::move(piece))
{
}

TStorePieceJob::~TStorePieceJob() = default;

template <typename Make>
void TStorePieceJob::Step(const QString& text, Make&& make, void (TStorePieceJob::*next)(const TFailure&))
{
    TJob* step = make().release();
    step->setParent(this);
    step->SetAutoDelete(true);
    step_ = step;
    connect(step, &TJob::progress, this, &TJob::progress);
    connect(step, &TJob::finished, this, [this, step, next](const TFailure& result) {
        // A result that comes after Stop has cleared step_, or after this job has ended, is
        // dropped here; otherwise a cancelled save could still start the extraction.
        if (step == step_ && !IsFinished())
            (this->*next)(result);
    });
    emit stepped(text);
    if (!IsFinished())
        step->Start();
}

void TStorePieceJob::Run()
{
    // The exchange hands this job's share of the bytes to the save, so it holds none of them
    // during the extraction.
    Step(
        tr("Saving %1").arg(FromUtf8(piece_.file)),
        [this] { return jobs_.Save(std::exchange(archive_, nullptr), piece_.archive, FromUtf8(piece_.file)); },
        &TStorePieceJob::SaveEnded);
}

void TStorePieceJob::SaveEnded(const TFailure& result)
{
    if (result.Failed()) {
        Finish(result);
        return;
    }
    // Set before the signal, so that a slot asking Saved() already gets true.
    saved_ = true;
    emit saved();
    // A Cancel in answer ends the job there, with the archive in its place.
    if (IsFinished())
        return;
    Step(
        tr("Extracting %1").arg(FromUtf8(piece_.file)), [this] { return jobs_.Extract(piece_.archive, piece_.folder); },
        &TStorePieceJob::ExtractEnded);
}

void TStorePieceJob::ExtractEnded(const TFailure& result)
{
    Finish(result);
}

void TStorePieceJob::Stop()
{
    if (step_)
        step_->Cancel();
    step_ = nullptr;
}

} // namespace orvel
