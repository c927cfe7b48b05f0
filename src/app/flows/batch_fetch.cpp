/*
 * Runs a pipeline of two overlapping stages: one network fetch, and one archive being saved and
 * then extracted. index_, waiting_ and stored_ tell which piece is where, with room for a single
 * fetched archive between the stages; while that place is taken, fetching pauses. The end signal
 * of each job drives the next step, and unless cancelled the batch ends only once the list is used
 * up and both stages are empty. The flow builds the list from the shown catalogue, asks the user,
 * runs the batch job and words its result for the status line.
 */
#include "app/flows/batch_fetch.h"

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "app/flows/job_factory.h"
#include "app/flows/site_address.h"
#include "app/status_texts.h"
#include "base/utf8_text.h"
#include "fetch/fetch_job.h"

#include <utility>

namespace orvel {

TBatchFetchJob::TBatchFetchJob(std::vector<TPiece> pieces, std::string rankingBaseUrl, TCatalogueState& state,
                               TJobFactory& jobs, QObject* parent)
    : TJob(parent), pieces_(std::move(pieces)), rankingBaseUrl_(std::move(rankingBaseUrl)), state_(state), jobs_(jobs)
{
}

TBatchFetchJob::~TBatchFetchJob()
{
    Drop(fetch_);
    Drop(save_);
    Drop(extract_);
}

void TBatchFetchJob::Run()
{
    Next();
}

// index_ is -1 before the first piece and Count() after the last, and the other two are -1 when
// their place is empty, hence the range check on each.
void TBatchFetchJob::Stop()
{
    Drop(fetch_);
    Drop(save_);
    Drop(extract_);
    // The pieces under way: their marks say what is on disk.
    for (const int piece : {index_, stored_, waiting_})
        if (piece >= 0 && piece < Count())
            state_.MarkFromDisk(pieces_[static_cast<std::size_t>(piece)].file);
}

void TBatchFetchJob::Drop(std::unique_ptr<TJob>& job)
{
    // It may be the one whose signal runs now: cancelled (which leaves
    // nothing of it), silenced, and gone from the event loop.
    if (!job)
        return;
    // Disconnected before Cancel, so that an end signal sent by the cancelling cannot enter
    // FetchEnded, SaveEnded or ExtractEnded for a job already given up.
    job->disconnect(this);
    job->Cancel();
    // release() empties the slot at once, which EndIfDone relies on, while the object itself lives
    // until the event loop deletes it.
    job.release()->deleteLater();
}

void TBatchFetchJob::Next()
{
    Drop(fetch_);
    if (IsFinished())
        return;
    // The min keeps index_ at Count() however often this is called; PieceFailed sets it there to
    // stop further fetches.
    for (index_ = std::min(index_ + 1, Count()); index_ < Count(); ++index_) {
        const TPiece& piece = Piece(index_);
        emit progress(index_, Count());
        emit described(QStringLiteral("Fetching %1 of %2: %3").arg(index_ + 1).arg(Count()).arg(FromUtf8(piece.file)));
        // A receiver of the two signals may have cancelled the batch; without this test a new
        // fetch would start after Stop.
        if (IsFinished())
            return;
        if (state_.ArchivePath(piece.file).isEmpty()) {
            failures_.push_back({piece.file, TFailure::Of(FailureKind::UnsafeName, FromUtf8(piece.file))});
            continue;
        }
        // On disk meanwhile (fetched by hand before the batch came to it).
        if (state_.HasArchive(piece.file)) {
            // Counted as fetched although no request was made, so the total at the end covers it.
            ++fetched_;
            continue;
        }
        state_.SetMark(piece.file, StateDownloading);
        fetch_ = jobs_.Fetch(rankingBaseUrl_, piece.number, piece.file);
        connect(fetch_.get(), &TJob::finished, this, &TBatchFetchJob::FetchEnded);
        fetch_->Start();
        return;
    }
    EndIfDone();
}

void TBatchFetchJob::EndIfDone()
{
    // Also called while a stage is still busy, and then does nothing: the last stage to empty ends
    // the batch.
    if (index_ >= Count() && !fetch_ && stored_ < 0 && waiting_ < 0) {
        emit progress(Count(), Count());
        // ending_ is set only by a failure that ends every fetch; pieces that failed singly are in
        // failures_ and leave the batch's own result a success.
        Finish(ending_);
    }
}

void TBatchFetchJob::PieceFailed(int piece, const TFailure& failure)
{
    const std::string& file = Piece(piece).file;
    failures_.push_back({file, failure});
    state_.MarkFromDisk(file);
    emit pieceDone(FromUtf8(file));
    if (!failure.EndsEveryFetch() || ending_.Failed())
        return;
    // What failed this piece would fail the others: no more are fetched,
    // those fetched are stored, and the batch ends with it.
    ending_ = failure;
    // Here a save failed while another piece was being fetched, say piece 3 while piece 4 was
    // under way: piece 4 is marked as downloading and no later step would correct that.
    if (fetch_ && index_ != piece && index_ < Count())
        state_.MarkFromDisk(Piece(index_).file);
    Drop(fetch_);
    index_ = Count();
}

void TBatchFetchJob::FetchEnded(const TFailure& result)
{
    if (result.Failed()) {
        PieceFailed(index_, result);
        Next();
        return;
    }
    // The archive is stored while the next piece is fetched: one request
    // at a time, and the disk's work hidden behind the site's. While an
    // earlier one is still being stored, it waits, and so does the fetch.
    waiting_ = index_;
    // Taken before the job is dropped; the shared pointer keeps the archive until StoreWaiting
    // hands it on.
    waitingArchive_ = static_cast<TFetchJob*>(fetch_.get())->Archive();
    Drop(fetch_);
    StoreWaiting();
    // With pieces 0, 1 and 2: 0 goes straight to storing and 1 is fetched. If 1 arrives while 0 is
    // still stored, waiting_ stays 1 and nothing is fetched until StoredOne moves 1 on and starts
    // 2.
    if (waiting_ < 0)
        Next();
}

void TBatchFetchJob::StoreWaiting()
{
    if (stored_ >= 0 || waiting_ < 0)
        return;
    stored_ = std::exchange(waiting_, -1);
    const TPiece& piece = Piece(stored_);
    // Replaced atomically: a failed or cancelled save keeps what was there.
    save_ = jobs_.Save(std::exchange(waitingArchive_, nullptr), state_.ArchivePath(piece.file), FromUtf8(piece.file));
    connect(save_.get(), &TJob::finished, this, &TBatchFetchJob::SaveEnded);
    save_->Start();
}

void TBatchFetchJob::SaveEnded(const TFailure& result)
{
    Drop(save_);
    if (result.Failed()) {
        // stored_ is cleared first, so that StoredOne finds the place free for the waiting
        // archive.
        PieceFailed(std::exchange(stored_, -1), result);
        StoredOne();
        return;
    }
    const TPiece& piece = Piece(stored_);
    state_.SetMark(piece.file, StateDownloaded);
    const QString folder = state_.MusicFolderFor(piece.file);
    if (folder == QStringLiteral(".")) {
        // No extract job exists here; the call only records the failure and moves the batch on.
        ExtractEnded(TFailure::Of(FailureKind::NoFolder));
        return;
    }
    extract_ = jobs_.Extract(state_.ArchivePath(piece.file), folder);
    connect(extract_.get(), &TJob::finished, this, &TBatchFetchJob::ExtractEnded);
    extract_->Start();
}

void TBatchFetchJob::ExtractEnded(const TFailure& result)
{
    // Failures here do not go through PieceFailed, so a bad archive never ends the batch and its
    // mark stays as SaveEnded set it.
    Drop(extract_);
    const std::string& file = Piece(stored_).file;
    stored_ = -1;
    // An archive that does not extract is on disk, "+", and a failure all
    // the same: the piece cannot be played.
    if (result.Failed())
        failures_.push_back({file, result});
    else
        ++fetched_;
    emit pieceDone(FromUtf8(file));
    StoredOne();
}

void TBatchFetchJob::StoredOne()
{
    if (IsFinished())
        return;
    // Read before StoreWaiting, which resets waiting_; otherwise the paused fetching would never
    // resume.
    const bool fetchPaused = waiting_ >= 0;
    StoreWaiting();
    if (fetchPaused)
        Next();
    EndIfDone();
}

TBatchFetchFlow::TBatchFetchFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, QObject* parent)
    : TFlow(parent), window_(window), state_(state), jobs_(jobs)
{
}

TBatchFetchFlow::~TBatchFetchFlow() = default;

// Kilobytes are rounded up, so 1 byte gives 1 KB and 1025 bytes give 2 KB; from 1024 * 1024 bytes
// on, megabytes with one decimal.
QString SizeText(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        return QStringLiteral("%L1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%L1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

namespace {

// "  12,345" -> 12345; 0 for anything else.
qint64 SizeOf(std::string_view field)
{
    qint64 size = 0;
    for (char c : field) {
        // Capped after each digit, so even a very long row of digits cannot overflow the
        // multiplication.
        if (c >= '0' && c <= '9')
            size = std::min<qint64>(size * 10 + (c - '0'), qint64{1} << 50);
        else if (c != ',' && c != ' ')
            return 0;
    }
    return size;
}

} // namespace

void TBatchFetchFlow::Start(const std::string& rankingBaseUrl)
{
    // The shown list as it is now: the user may filter or sort meanwhile.
    std::vector<TPiece> pieces;
    qint64 size = 0;
    const TOrvelDatabase& shown = state_.DisplayDatabase();
    for (int i = 0; i < shown.Count(); ++i) {
        const TOrvelDBRecord& record = shown.GetRecord(i);
        const std::string file(record.GetField(File));
        if (state_.HasArchive(file))
            continue;
        pieces.push_back({std::string(record.GetField(Number)), file});
        size += SizeOf(record.GetField(Size));
    }
    // Tested before Begin, so the flow does not count as running when there is nothing to ask.
    if (pieces.empty()) {
        window_.ShowStatus(QStringLiteral("Every shown piece is on disk already."));
        return;
    }
    Begin();
    cancelled_ = false;
    if (const TFailure problem = SiteAddressFailure(rankingBaseUrl); problem.Failed()) {
        window_.ShowStatus(QStringLiteral("Fetch shown pieces !!! FAILED !!!."), Reason(problem));
        End();
        return;
    }
    // Counted before the call below, whose lambda moves pieces away; the order in which arguments
    // are evaluated is not fixed.
    const int count = static_cast<int>(pieces.size());
    window_.Ask(
        QStringLiteral("FetchShownPiecesQuestion"),
        QStringLiteral("Fetch %L1 %2 (%3) that %4 not on disk yet?")
            .arg(count)
            .arg(count == 1 ? QStringLiteral("piece") : QStringLiteral("pieces"), SizeText(size),
                 count == 1 ? QStringLiteral("is") : QStringLiteral("are")),
        [this, pieces = std::move(pieces), rankingBaseUrl](bool yes) mutable {
            // A Cancel (Quit) while the question was open wins.
            if (!yes || cancelled_) {
                End();
                return;
            }
            failures_.clear();
            job_ = std::make_unique<TBatchFetchJob>(std::move(pieces), rankingBaseUrl, state_, jobs_);
            connect(job_.get(), &TBatchFetchJob::pieceDone, this, &TBatchFetchFlow::pieceDone);
            window_.ShowBackgroundJob(*job_, QStringLiteral("Fetching"));
            connect(job_.get(), &TJob::finished, this, &TBatchFetchFlow::Finished);
        },
        true);
}

void TBatchFetchFlow::Cancel()
{
    // Without a job the question is still open, so the wish is kept for the answer's handler to
    // see.
    if (job_)
        job_->Cancel();
    else if (IsRunning())
        cancelled_ = true;
}

QString TBatchFetchFlow::Where() const
{
    if (!job_)
        return {};
    // Once the last piece is fetched but still being stored, Position() is Count() + 1; the min
    // shows "137 of 137" rather than 138.
    return QStringLiteral("%L1 of %L2").arg(std::min(job_->Position(), job_->Count())).arg(job_->Count());
}

void TBatchFetchFlow::Finished(const TFailure& result)
{
    // Copied out before the job is given up, since Failures() refers to the job's own list.
    failures_ = job_->Failures();
    const int count = job_->Count();
    const int fetched = job_->Fetched();
    // The job is the sender of the signal being handled, so it must not be deleted here directly.
    job_.release()->deleteLater();
    const int failed = static_cast<int>(failures_.size());
    if (result.Cancelled())
        window_.ShowStatus(BatchEndedText(fetched, count, QStringLiteral("cancelled")));
    else if (result.Failed())
        window_.ShowStatus(BatchEndedText(fetched, count, QStringLiteral("stopped")), Reason(result));
    else if (failed > 0)
        window_.ShowStatus(BatchEndedText(
            fetched, count, failed == 1 ? QStringLiteral("1 failed") : QStringLiteral("%L1 failed").arg(failed)));
    else
        window_.ShowStatus(BatchEndedText(fetched, count, {}));
    End();
}

} // namespace orvel
