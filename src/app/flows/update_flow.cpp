#include "app/flows/update_flow.h"

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "app/flows/job_factory.h"
#include "app/flows/site_address.h"
#include "app/status_texts.h"
#include "base/orvel_error.h"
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
    demoSiteSilent_ = false;
    if (const TFailure problem = SiteAddressFailure(baseUrl_); problem.Failed()) {
        Fail(problem);
        return;
    }
    window_.ShowStatus(UpdateStartedText());
    job_ = jobs_.Update(baseUrl_);
    window_.ShowUpdateJob(*job_);
    connect(job_.get(), &TJob::finished, this, &TUpdateFlow::Downloaded);
}

void TUpdateFlow::Cancel()
{
    if (job_)
        job_->Cancel();
}

void TUpdateFlow::Release()
{
    // The job may be the one whose signal runs now.
    if (job_)
        job_.release()->deleteLater();
}

void TUpdateFlow::Fail(const TFailure& failure)
{
    Release();
    if (failure.kind == FailureKind::Error)
        window_.ReportError(failure.detail);
    window_.ShowStatus(UpdateFailedText(), Reason(failure));
    // A first start points at the local demo site, which most people do
    // not run: the window then leads to the site's setting.
    demoSiteSilent_ = baseUrl_ == DefaultSiteBaseUrl && failure.SiteUnreachable();
    End();
}

void TUpdateFlow::Downloaded(const TFailure& result)
{
    if (result.Failed()) {
        Fail(result);
        return;
    }
    window_.ShowStatus(UpdateProcessingText());
    TOrvelDatabase& downloaded = job_->Records();
    // A site that lost most of its pages would take most of the catalogue
    // with it: the user decides. The listing's own pieces count, not the
    // downloaded ones the catalogue keeps whatever the site lists.
    const int listed = downloaded.Count();
    state_.CarryMarksOver(downloaded);
    const int current = state_.MasterDatabase().Count();
    if (2LL * listed >= current) {
        ReplaceCatalogue();
        return;
    }
    window_.Ask(QStringLiteral("ReplaceCatalogueQuestion"),
                QStringLiteral("The site's listing gives a catalogue of %L1 pieces; yours holds %L2.\n\n"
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
    const TOrvelDatabase& downloaded = job_->Records();
    // What changed, told with the success: pieces the catalogue did not
    // have, and pieces it loses.
    std::unordered_set<std::string_view> before;
    for (int i = 0; i < state_.MasterDatabase().Count(); ++i)
        before.insert(state_.MasterDatabase().GetRecord(i).GetField(File));
    std::unordered_set<std::string_view> after;
    std::vector<std::string> added;
    for (int i = 0; i < downloaded.Count(); ++i) {
        const std::string_view file = downloaded.GetRecord(i).GetField(File);
        if (after.insert(file).second && !before.count(file))
            added.emplace_back(file);
    }
    const int gone = static_cast<int>(
        std::count_if(before.begin(), before.end(), [&](std::string_view f) { return !after.count(f); }));
    const QString changes = UpdateChangesText(static_cast<int>(added.size()), gone);
    try {
        state_.Replace(downloaded, std::move(added));
    } catch (const TOrvelError& e) {
        // The catalogue in memory is the new one; a file that could not be
        // written is reported, and the list keeps its rows.
        Release();
        window_.ReportError(QString::fromUtf8(e.what()));
        End();
        return;
    }
    Release();
    window_.RestoreDatabase();
    window_.ShowStatus(UpdateSucceededText(), changes);
    End();
}

} // namespace orvel
