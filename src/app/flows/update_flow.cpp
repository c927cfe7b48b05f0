#include "app/flows/update_flow.h"

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "app/flows/job_factory.h"
#include "app/flows/site_address.h"
#include "app/status_texts.h"
#include "catalogue/site_urls.h"
#include "update/update_job.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvel {

TUpdateFlow::TUpdateFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, QObject* parent)
    : TFlow(parent), window_(window), state_(state), jobs_(jobs)
{
}

TUpdateFlow::~TUpdateFlow() = default;

void TUpdateFlow::Start(const std::string& catalogueBaseUrl)
{
    Begin();
    baseUrl_ = catalogueBaseUrl;
    if (const TFailure problem = SiteAddressFailure(baseUrl_); problem.Failed()) {
        Fail(problem);
        return;
    }
    window_.ShowStatus(Told(UpdateStartedText()));
    job_ = jobs_.Update(baseUrl_).release();
    connect(job_, &TJob::finished, this, &TUpdateFlow::Downloaded);
    Launch(window_, *job_, TJobView::UpdateDialog);
}

void TUpdateFlow::Cancel()
{
    if (job_)
        job_->Cancel();
}

void TUpdateFlow::Fail(const TFailure& failure)
{
    downloaded_.Clear();
    if (failure.kind == FailureKind::Error)
        window_.ReportError(failure.detail);
    window_.ShowStatus(Failed(UpdateFailedText(), failure));
    End();
    // A first start points at the local demo site, which most people do
    // not run: the window then leads to the site's setting.
    if (baseUrl_ == DefaultSiteBaseUrl && failure.SiteUnreachable())
        emit demoSiteSilent();
}

void TUpdateFlow::Downloaded(const TFailure& result)
{
    if (result.Failed()) {
        Fail(result);
        return;
    }
    window_.ShowStatus(Told(UpdateProcessingText()));
    downloaded_ = std::move(job_->Records());
    // A site that lost most of its pages would take most of the catalogue
    // with it: the user decides. The listing's own pieces count, not the
    // downloaded ones the catalogue keeps whatever the site lists.
    const int listed = downloaded_.Count();
    state_.CarryMarksOver(downloaded_);
    const int current = state_.MasterDatabase().Count();
    if (2LL * listed >= current) {
        ReplaceCatalogue();
        return;
    }
    window_.Ask(QStringLiteral("ReplaceCatalogueQuestion"),
                tr("The site's listing gives a catalogue of %L1 pieces; yours holds %L2.\n\n"
                   "A site that lost most of its pages answers so. Replace your catalogue with it?")
                    .arg(listed)
                    .arg(current),
                [this, current](bool yes) {
                    if (yes)
                        ReplaceCatalogue();
                    else
                        Fail(TFailure::Of(FailureKind::KeptCatalogue, {}, {}, current));
                });
}

void TUpdateFlow::ReplaceCatalogue()
{
    // What changed, told with the success: pieces the catalogue did not
    // have, and pieces it loses.
    std::unordered_set<std::string_view> before;
    for (int i = 0; i < state_.MasterDatabase().Count(); ++i)
        before.insert(state_.MasterDatabase().GetRecord(i).GetField(File));
    std::unordered_set<std::string_view> after;
    std::vector<std::string> added;
    for (int i = 0; i < downloaded_.Count(); ++i) {
        const std::string_view file = downloaded_.GetRecord(i).GetField(File);
        if (after.insert(file).second && !before.count(file))
            added.emplace_back(file);
    }
    const int gone = static_cast<int>(
        std::count_if(before.begin(), before.end(), [&](std::string_view f) { return !after.count(f); }));
    const int addedCount = static_cast<int>(added.size());
    TFailure newPieces;
    if (const TFailure failed = state_.Replace(downloaded_, std::move(added), newPieces); failed.Failed()) {
        // Nothing has changed: the catalogue, the list and the files are as
        // they were.
        window_.ReportError(Reason(failed));
        Fail(failed);
        return;
    }
    downloaded_.Clear();
    window_.RestoreDatabase();
    TStatus success = Told(UpdateSucceededText(), UpdateChangesText(addedCount, gone));
    if (addedCount > 0 && !newPieces.Failed())
        success.click = TStatusClick::NewPieces;
    // The update is done whatever becomes of the list of its new pieces.
    if (newPieces.Failed())
        success.detail = tr("%1; the new pieces are not kept: %2").arg(success.detail, Reason(newPieces));
    window_.ShowStatus(success);
    End();
}

} // namespace orvel
