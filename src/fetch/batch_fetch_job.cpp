#include "fetch/batch_fetch_job.h"

#include "base/utf8_text.h"
#include "fetch/fetch_job.h"
#include "fetch/piece_jobs.h"
#include "fetch/store_piece_job.h"

#include <algorithm>
#include <utility>

namespace orvel {

TBatchFetchJob::TBatchFetchJob(std::vector<TPiece> pieces, std::string rankingBaseUrl, TPieceJobs& jobs,
                               QObject* parent)
    : TJob(parent), pieces_(std::move(pieces)), rankingBaseUrl_(std::move(rankingBaseUrl)), jobs_(jobs)
{
}

TBatchFetchJob::~TBatchFetchJob() = default;

void TBatchFetchJob::Run()
{
    Next();
}

void TBatchFetchJob::Stop()
{
    // What is under way leaves nothing of itself.
    for (QPointer<TJob>* job : {&fetch_, &store_}) {
        if (*job)
            (*job)->Cancel();
        *job = nullptr;
    }
}

std::vector<int> TBatchFetchJob::UnderWay() const
{
    std::vector<int> pieces;
    for (const int piece : {index_, stored_, waiting_})
        if (piece >= 0 && piece < Count())
            pieces.push_back(piece);
    return pieces;
}

void TBatchFetchJob::Next()
{
    fetch_ = nullptr;
    if (IsFinished())
        return;
    for (index_ = std::min(index_ + 1, Count()); index_ < Count(); ++index_) {
        const TPiece& piece = Piece(index_);
        emit progress(index_, Count());
        emit described(tr("Fetching %1 of %2: %3")
                           .arg(QString::number(index_ + 1), QString::number(Count()), FromUtf8(piece.file)));
        if (IsFinished())
            return;
        if (piece.archive.isEmpty()) {
            PieceFailed(index_, TFailure::Of(FailureKind::UnsafeName, FromUtf8(piece.file)));
            continue;
        }
        // On disk meanwhile (fetched by hand before the batch came to it).
        if (piece.ArchiveOnDisk()) {
            ++fetched_;
            continue;
        }
        emit pieceStarted(index_);
        if (IsFinished())
            return;
        TFetchJob* fetch = jobs_.Fetch(rankingBaseUrl_, piece.number, piece.file).release();
        fetch->setParent(this);
        fetch->SetAutoDelete(true);
        fetch_ = fetch;
        connect(fetch, &TJob::finished, this, [this, fetch](const TFailure& result) {
            if (fetch == fetch_ && !IsFinished())
                FetchEnded(*fetch, result);
        });
        fetch->Start();
        return;
    }
    EndIfDone();
}

void TBatchFetchJob::FetchEnded(TFetchJob& fetch, const TFailure& result)
{
    fetch_ = nullptr;
    if (result.Failed()) {
        PieceFailed(index_, result);
        Next();
        return;
    }
    // The archive is stored while the next piece is fetched: one request
    // at a time, and the disk's work hidden behind the site's. While an
    // earlier one is still being stored, it waits, and so does the fetch.
    waiting_ = index_;
    waitingArchive_ = fetch.Archive();
    StoreWaiting();
    if (waiting_ < 0)
        Next();
}

void TBatchFetchJob::StoreWaiting()
{
    if (stored_ >= 0 || waiting_ < 0)
        return;
    stored_ = std::exchange(waiting_, -1);
    auto* store = new TStorePieceJob(jobs_, std::exchange(waitingArchive_, nullptr), Piece(stored_), this);
    store->SetAutoDelete(true);
    store_ = store;
    connect(store, &TJob::finished, this, [this, store](const TFailure& result) {
        if (store == store_ && !IsFinished())
            StoreEnded(result, store->Saved());
    });
    store->Start();
}

void TBatchFetchJob::StoreEnded(const TFailure& result, bool saved)
{
    store_ = nullptr;
    const int piece = std::exchange(stored_, -1);
    if (!saved) {
        PieceFailed(piece, result);
    } else {
        // An archive that does not extract is on disk all the same, and a
        // failure: the piece cannot be played.
        if (result.Failed())
            failures_.push_back({Piece(piece), result});
        else
            ++fetched_;
        emit pieceEnded(piece, result);
    }
    if (IsFinished())
        return;
    const bool fetchPaused = waiting_ >= 0;
    StoreWaiting();
    if (fetchPaused)
        Next();
    EndIfDone();
}

void TBatchFetchJob::EndIfDone()
{
    if (!IsFinished() && index_ >= Count() && !fetch_ && stored_ < 0 && waiting_ < 0) {
        emit progress(Count(), Count());
        Finish(ending_);
    }
}

void TBatchFetchJob::PieceFailed(int piece, const TFailure& failure)
{
    failures_.push_back({Piece(piece), failure});
    emit pieceEnded(piece, failure);
    if (IsFinished() || !failure.EndsEveryFetch() || ending_.Failed())
        return;
    // What failed this piece would fail the others: no more are fetched,
    // those fetched are stored, and the batch ends with it.
    ending_ = failure;
    if (fetch_) {
        fetch_->Cancel();
        fetch_ = nullptr;
        if (index_ != piece && index_ < Count())
            emit pieceEnded(index_, TFailure::Of(FailureKind::Cancelled));
    }
    index_ = Count();
}

} // namespace orvel
