/*
 * Takes one batch fetch from the shown list to its closing status line. Start gathers the pieces
 * without an archive, asks the user, and on a yes hands them to a TBatchFetchJob whose signals
 * update the marks in state_; Finished turns the job's result into a status. While the flow runs,
 * either the question is open (withdraw_) or the job is under way (job_), and Cancel acts on
 * whichever holds.
 */
#include "app/flows/batch_fetch.h"

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "app/flows/job_factory.h"
#include "app/flows/site_address.h"
#include "app/status_texts.h"
#include "base/utf8_text.h"

#include <utility>

namespace orvel {

TBatchFetchFlow::TBatchFetchFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, QObject* parent)
    : TFlow(parent), window_(window), state_(state), jobs_(jobs)
{
}

TBatchFetchFlow::~TBatchFetchFlow() = default;

QString SizeText(qint64 bytes)
{
    // KB rounds up, so 1 byte reads 1 KB and 1025 bytes read 2 KB; from 1048576 bytes on it is MB
    // with one decimal.
    if (bytes < 1024 * 1024)
        return TBatchFetchFlow::tr("%L1 KB").arg((bytes + 1023) / 1024);
    return TBatchFetchFlow::tr("%L1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

namespace {

// "  12,345" -> 12345; 0 for anything else.
qint64 SizeOf(std::string_view field)
{
    qint64 size = 0;
    for (char c : field) {
        // The cap of 2^50 is applied at each digit, so the next size * 10 + 9 still fits in 64
        // bits however long the field is.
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
        TPiece piece = state_.PieceOf(record);
        if (piece.ArchiveOnDisk())
            continue;
        size += SizeOf(record.GetField(Size));
        pieces.push_back(std::move(piece));
    }
    // Returning before Begin leaves the flow not running, which TFlowRunner takes as nothing to
    // do.
    if (pieces.empty()) {
        window_.ShowStatus(Told(tr("Every shown piece is on disk already.")));
        return;
    }
    Begin();
    if (const TFailure problem = SiteAddressFailure(rankingBaseUrl); problem.Failed()) {
        window_.ShowStatus(Failed(tr("Fetch shown pieces !!! FAILED !!!."), problem));
        End();
        return;
    }
    // Counted before the lambda's capture moves pieces away, which may happen before the question
    // text is built.
    const int count = static_cast<int>(pieces.size());
    withdraw_ = window_.Ask(
        QStringLiteral("FetchShownPiecesQuestion"),
        tr("Fetch %Ln piece(s) (%1) that are not on disk yet?", nullptr, count).arg(SizeText(size)),
        [this, pieces = std::move(pieces), rankingBaseUrl](bool yes) mutable {
            withdraw_ = nullptr;
            if (!yes) {
                End();
                return;
            }
            // Cleared only on a yes: a No leaves the previous batch's failures at hand.
            failures_.clear();
            job_ = new TBatchFetchJob(std::move(pieces), rankingBaseUrl, jobs_);
            // The batch tells what became of each piece; the marks follow.
            connect(job_, &TBatchFetchJob::pieceStarted, this,
                    [this](int piece) { state_.SetMark(job_->Piece(piece).file, StateDownloading); });
            // The mark comes from the disk, not from the failure passed along, so one handler
            // serves success and failure alike.
            connect(job_, &TBatchFetchJob::pieceEnded, this, [this](int piece, const TFailure&) {
                const std::string& file = job_->Piece(piece).file;
                state_.MarkFromDisk(file);
                emit pieceDone(FromUtf8(file));
            });
            connect(job_, &TJob::finished, this, &TBatchFetchFlow::Finished);
            Launch(window_, *job_, TJobView::StatusBar, tr("Fetching"));
        },
        true);
}

// The exchange empties withdraw_ before the call, because withdrawing answers No and that answer
// assigns withdraw_ itself.
void TBatchFetchFlow::Cancel()
{
    // A Cancel (Quit) while the question is open wins: it is answered No.
    if (job_)
        job_->Cancel();
    else if (withdraw_)
        std::exchange(withdraw_, nullptr)();
}

QString TBatchFetchFlow::Where() const
{
    if (!job_)
        return {};
    // The minimum keeps the first number within the count: position 138 of 137 reads "137 of 137".
    return tr("%L1 of %L2").arg(std::min(job_->Position(), job_->Count())).arg(job_->Count());
}

void TBatchFetchFlow::Finished(const TFailure& result)
{
    // The job deletes itself once finished, so all that the status needs is taken from it before
    // job_ is cleared.
    failures_ = job_->Failures();
    const int count = job_->Count();
    const int fetched = job_->Fetched();
    // Pieces a Cancel caught midway keep what they left on disk.
    for (const int piece : job_->UnderWay())
        state_.MarkFromDisk(job_->Piece(piece).file);
    job_ = nullptr;
    const int failed = static_cast<int>(failures_.size());
    TStatus status;
    // The job's own end comes before the count of failures: a batch cancelled after 2 failures
    // says "cancelled", not "2 failed".
    if (result.Cancelled())
        status = Told(BatchEndedText(fetched, count, tr("cancelled")));
    else if (result.Failed())
        status = Failed(BatchEndedText(fetched, count, tr("stopped")), result);
    else if (failed > 0)
        status = Trouble(BatchEndedText(fetched, count, tr("%Ln failed", nullptr, failed)));
    else
        status = Told(BatchEndedText(fetched, count, {}));
    // Set whichever text was chosen, so a cancelled or stopped batch leads to its failures too.
    if (!failures_.empty())
        status.click = TStatusClick::BatchFailures;
    window_.ShowStatus(status);
    End();
}

} // namespace orvel
