/*
 * Carries one piece through two jobs in turn: Start launches the fetch, Fetched passes its archive
 * to a store job, and Stored shows the extracted folder. Failures of either job before the archive
 * is saved end in Fail, which tells the user, resets the mark and ends the flow.
 */
#include "app/flows/fetch_flow.h"

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "app/flows/job_factory.h"
#include "app/flows/site_address.h"
#include "app/status_texts.h"
#include "base/utf8_text.h"
#include "fetch/fetch_job.h"
#include "fetch/store_piece_job.h"

namespace orvel {

TFetchFlow::TFetchFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, QObject* parent)
    : TFlow(parent), window_(window), state_(state), jobs_(jobs)
{
}

TFetchFlow::~TFetchFlow() = default;

void TFetchFlow::Start(const TPiece& piece, bool force, const std::string& rankingBaseUrl)
{
    piece_ = piece;
    // A piece without an archive path is refused even with force, and before Begin, so only the
    // status line changes.
    if (piece_.archive.isEmpty()) {
        window_.ShowStatus(
            Failed(DownloadFailedText(piece_.file), TFailure::Of(FailureKind::UnsafeName, FromUtf8(piece_.file))));
        return;
    }
    if (!force && piece_.ArchiveOnDisk())
        return;
    Begin();
    if (const TFailure problem = SiteAddressFailure(rankingBaseUrl); problem.Failed()) {
        Fail(problem);
        return;
    }
    window_.ShowStatus(Told(DownloadStartedText()));
    state_.SetMark(piece_.file, StateDownloading);
    fetch_ = jobs_.Fetch(rankingBaseUrl, piece_.number, piece_.file).release();
    connect(fetch_, &TJob::finished, this, &TFetchFlow::Fetched);
    Launch(window_, *fetch_, TJobView::ArchiveDialog);
}

void TFetchFlow::Cancel()
{
    // The store job is asked first: once it exists the fetch is over, though fetch_ may still
    // point to its job.
    if (store_)
        store_->Cancel();
    else if (fetch_)
        fetch_->Cancel();
}

// Only the kind Error also goes to the error report; other kinds get the status line alone.
void TFetchFlow::Fail(const TFailure& failure)
{
    if (failure.kind == FailureKind::Error)
        window_.ReportError(failure.detail);
    window_.ShowStatus(Failed(DownloadFailedText(piece_.file), failure));
    // "+" while an archive is there (a failed force download keeps the old
    // one), "" when none is.
    state_.MarkFromDisk(piece_.file);
    End();
}

void TFetchFlow::Fetched(const TFailure& result)
{
    // The flow stays running until the box is closed, as End is reached only through Fail. The
    // lambda copies result, since it runs after this call.
    if (result.kind == FailureKind::NoArchiveLink || result.kind == FailureKind::LinkMismatch) {
        // The same box either way; the reason tells the site's fault from
        // the catalogue's.
        window_.Tell(MismatchText(), [this, result] { Fail(result); });
        return;
    }
    if (result.Failed()) {
        Fail(result);
        return;
    }
    store_ = new TStorePieceJob(jobs_, fetch_->Archive(), piece_);
    // Marked as soon as the archive is saved, so an extraction that fails later does not undo the
    // download.
    connect(store_, &TStorePieceJob::saved, this, [this] {
        window_.ShowStatus(Told(DownloadSucceededText(piece_.file)));
        state_.SetMark(piece_.file, StateDownloaded);
    });
    connect(store_, &TJob::finished, this, &TFetchFlow::Stored);
    Launch(window_, *store_, TJobView::StatusBar, tr("Saving %1").arg(FromUtf8(piece_.file)));
}

void TFetchFlow::Stored(const TFailure& result)
{
    // Saved() tells which step failed: without a saved archive it is a failed download, otherwise
    // result is about the extraction.
    if (!store_->Saved()) {
        Fail(result);
        return;
    }
    ShowExtraction(window_, piece_, result);
    End();
}

} // namespace orvel
