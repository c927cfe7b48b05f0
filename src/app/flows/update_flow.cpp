#include "app/flows/update_flow.h"

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "app/flows/site_problem.h"
#include "update/forms/DlDataDlg.h"

#include <QMessageBox>

namespace orvel {

TUpdateFlow::TUpdateFlow(TFlowWindow& window, TCatalogueState& state, TDownloadDatabaseDialog& dialog)
    : window_(window), state_(state), dialog_(dialog)
{
}

void TUpdateFlow::Run(const std::string& catalogueBaseUrl)
{
    const QString failed = QStringLiteral("Update Orvel database !!! FAILED !!!.");
    if (const QString problem = SiteProblem(catalogueBaseUrl); !problem.isEmpty()) {
        window_.ShowStatus(failed, problem);
        return;
    }
    window_.ShowStatus(QStringLiteral("Updateing orvel database ..."));
    dialog_.CatalogueBaseUrl = catalogueBaseUrl;
    if (!dialog_.Execute()) {
        window_.ShowStatus(failed, dialog_.FailureReason());
        return;
    }
    window_.ShowStatus(QStringLiteral("Now processing data. Wait for a while, please."));
    TOrvelDatabase& downloaded = dialog_.DownloadedDatabase;
    state_.CarryMarksOver(downloaded);
    // A site that lost most of its pages would take most of the catalogue
    // with it: the user decides.
    const int current = state_.Master().Count();
    if (2LL * downloaded.Count() < current && !ReplaceWithSmaller(downloaded.Count(), current)) {
        window_.ShowStatus(failed, QStringLiteral("you kept your catalogue of %L1 pieces").arg(current));
        return;
    }
    state_.Replace(downloaded);
    window_.RestoreDatabase();
    window_.ShowStatus(QStringLiteral("Update Orvel database success."));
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
