#include "app/flows/update_flow.h"

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "app/flows/site_problem.h"
#include "catalogue/site_urls.h"
#include "update/forms/DlDataDlg.h"

#include <QMessageBox>

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace orvel {

TUpdateFlow::TUpdateFlow(TFlowWindow& window, TCatalogueState& state, TDownloadDatabaseDialog& dialog)
    : window_(window), state_(state), dialog_(dialog)
{
}

namespace {

// "1 new piece, 3 gone".
QString Changes(int added, int gone)
{
    return (added == 1 ? QStringLiteral("1 new piece") : QStringLiteral("%L1 new pieces").arg(added)) +
           QStringLiteral(", %L1 gone").arg(gone);
}

} // namespace

TUpdateFlow::Outcome TUpdateFlow::Run(const std::string& catalogueBaseUrl)
{
    const QString failed = QStringLiteral("Update Orvel database !!! FAILED !!!.");
    if (const QString problem = SiteProblem(catalogueBaseUrl); !problem.isEmpty()) {
        window_.ShowStatus(failed, problem);
        return Done;
    }
    window_.ShowStatus(QStringLiteral("Updateing orvel database ..."));
    dialog_.CatalogueBaseUrl = catalogueBaseUrl;
    if (!dialog_.Execute()) {
        window_.ShowStatus(failed, dialog_.FailureReason());
        // A first start points at the local demo site, which most people do
        // not run: the window then leads to the site's setting.
        return catalogueBaseUrl == DefaultSiteBaseUrl && dialog_.SiteUnreachable() ? NoDemo : Done;
    }
    window_.ShowStatus(QStringLiteral("Now processing data. Wait for a while, please."));
    TOrvelDatabase& downloaded = dialog_.DownloadedDatabase;
    state_.CarryMarksOver(downloaded);
    // A site that lost most of its pages would take most of the catalogue
    // with it: the user decides.
    const int current = state_.Master().Count();
    if (2LL * downloaded.Count() < current && !ReplaceWithSmaller(downloaded.Count(), current)) {
        window_.ShowStatus(failed, QStringLiteral("you kept your catalogue of %L1 pieces").arg(current));
        return Done;
    }
    // What changed, told with the success: pieces the catalogue did not
    // have, and pieces it loses.
    std::unordered_set<std::string_view> before;
    for (int i = 0; i < state_.Master().Count(); ++i)
        before.insert(state_.Master().GetRecord(i).GetField(File));
    std::unordered_set<std::string_view> after;
    int added = 0;
    for (int i = 0; i < downloaded.Count(); ++i) {
        const std::string_view file = downloaded.GetRecord(i).GetField(File);
        if (after.insert(file).second && !before.count(file))
            ++added;
    }
    const int gone = static_cast<int>(
        std::count_if(before.begin(), before.end(), [&](std::string_view f) { return !after.count(f); }));
    const QString changes = Changes(added, gone);
    state_.Replace(downloaded);
    window_.RestoreDatabase();
    window_.ShowStatus(QStringLiteral("Update Orvel database success."), changes);
    return Done;
}

bool TUpdateFlow::ReplaceWithSmaller(int newCount, int currentCount)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("OrvelPlayer"),
                    QStringLiteral("The site's listing gives a catalogue of %L1 pieces; yours holds %L2.\n\n"
                                   "A site that lost most of its pages answers so. Replace your catalogue with it?")
                        .arg(newCount)
                        .arg(currentCount),
                    QMessageBox::Yes | QMessageBox::No, window_.Window());
    box.setObjectName(QStringLiteral("ReplaceCatalogueQuestion"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace orvel
