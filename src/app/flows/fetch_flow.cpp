/*
 * Takes one piece through fetch, save and extraction, each step started by the end signal of the
 * one before. fetch_ and save_ hold the job under way, and when both are empty the extraction flow
 * is the one to cancel. Failures before the extraction meet in Fail, which frees the jobs,
 * reports, resets the mark from the disk and ends the flow.
 */
#include "app/flows/fetch_flow.h"

#include "app/catalogue_state.h"
#include "app/flows/extract_flow.h"
#include "app/flows/flow_window.h"
#include "app/flows/job_factory.h"
#include "app/flows/site_address.h"
#include "app/status_texts.h"
#include "base/utf8_text.h"
#include "fetch/fetch_job.h"

namespace orvel {

TFetchFlow::TFetchFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, TExtractFlow& extract,
                       QObject* parent)
    : TFlow(parent), window_(window), state_(state), jobs_(jobs), extract_(extract)
{
}

TFetchFlow::~TFetchFlow() = default;

void TFetchFlow::Start(const TPiece& piece, bool force, const std::string& rankingBaseUrl)
{
    // Copied because the later steps run after this call has returned and still need the number
    // and the file name.
    piece_ = piece;
    const std::string& file = piece_.file;
    const QString archive = state_.ArchivePath(file);
    if (archive.isEmpty()) {
        window_.ShowStatus(DownloadFailedText(file));
        return;
    }
    // This return and the one above come before Begin, so the flow never counts as running and no
    // End is due.
    if (!force && state_.HasArchive(file))
        return;
    Begin();
    if (const TFailure problem = SiteAddressFailure(rankingBaseUrl); problem.Failed()) {
        Fail(problem);
        return;
    }
    window_.ShowStatus(DownloadStartedText());
    state_.SetMark(file, StateDownloading);
    fetch_ = jobs_.Fetch(rankingBaseUrl, piece_.number, file);
    window_.ShowFetchJob(*fetch_);
    connect(fetch_.get(), &TJob::finished, this, &TFetchFlow::Fetched);
}

void TFetchFlow::Cancel()
{
    if (save_)
        save_->Cancel();
    else if (fetch_)
        fetch_->Cancel();
    else
        extract_.Cancel();
}

void TFetchFlow::Release()
{
    // The job may be the one whose signal runs now; the archive's bytes go
    // with it.
    if (fetch_)
        fetch_.release()->deleteLater();
    if (save_)
        save_.release()->deleteLater();
}

void TFetchFlow::Fail(const TFailure& failure)
{
    // The jobs go first; deletion is deferred, so a failure passed by reference from the job's
    // signal can still be read below.
    Release();
    if (failure.kind == FailureKind::Error)
        window_.ReportError(failure.detail);
    window_.ShowStatus(DownloadFailedText(piece_.file), Reason(failure));
    // "+" while an archive is there (a failed force download keeps the old
    // one), "" when none is.
    state_.MarkFromDisk(piece_.file);
    End();
}

void TFetchFlow::Fetched(const TFailure& result)
{
    // The flow stays running while the box is open: Fail, and with it End, waits for the user to
    // close it. result is captured by value because the reference does not last that long.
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
    // Replaced atomically: a failed or cancelled save keeps the archive
    // that was there.
    save_ = jobs_.Save(fetch_->Archive(), state_.ArchivePath(piece_.file), FromUtf8(piece_.file));
    // Given up only after its archive was handed to the save job.
    fetch_.release()->deleteLater();
    window_.ShowBackgroundJob(*save_, QStringLiteral("Saving %1").arg(FromUtf8(piece_.file)));
    connect(save_.get(), &TJob::finished, this, &TFetchFlow::Saved);
}

void TFetchFlow::Saved(const TFailure& result)
{
    if (result.Failed()) {
        Fail(result);
        return;
    }
    // Empties save_, so that a Cancel from here on reaches the extraction.
    Release();
    window_.ShowStatus(DownloadSucceededText(piece_.file));
    state_.SetMark(piece_.file, StateDownloaded);
    // The flow lasts until the extraction ends, well or badly. Single-shot, because extract_ is
    // shared and its later runs must not end this flow.
    connect(
        &extract_, &TFlow::finished, this, [this] { End(); }, Qt::SingleShotConnection);
    extract_.Start(piece_.file);
    if (!extract_.IsRunning()) {
        // An extraction that did not start, as when the archive has vanished, sends no end signal;
        // a connection left behind would fire at the next unrelated one.
        disconnect(&extract_, &TFlow::finished, this, nullptr);
        End();
    }
}

} // namespace orvel
