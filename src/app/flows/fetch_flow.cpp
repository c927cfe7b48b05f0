#include "app/flows/fetch_flow.h"

#include "app/catalogue_state.h"
#include "app/flows/extract_flow.h"
#include "app/flows/flow_window.h"
#include "app/flows/site_problem.h"
#include "base/orvel_error.h"
#include "base/utf8_text.h"
#include "fetch/forms/DlLzhDlg.h"

namespace orvel {

TFetchFlow::TFetchFlow(TFlowWindow& window, TCatalogueState& state, TDownloadLzhDialog& dialog, TExtractFlow& extract)
    : window_(window), state_(state), dialog_(dialog), extract_(extract)
{
}

void TFetchFlow::Run(bool force, const std::string& rankingBaseUrl)
{
    // The piece is taken now: the user may select another row while the
    // download runs.
    const int row = window_.SelectedRow();
    if (row < 0 || row >= state_.Display().Count())
        return;
    const TOrvelDBRecord& record = state_.Display().GetRecord(row);
    const std::string number(record.GetField(Number));
    const std::string file(record.GetField(File));
    const QString failed = QStringLiteral("Download %1 !!! FAILED !!!.").arg(FromUtf8(file));
    const QString archive = state_.ArchivePath(file);
    if (archive.isEmpty()) {
        window_.ShowStatus(failed);
        return;
    }
    if (!force && state_.HasArchive(file))
        return;
    if (const QString problem = SiteProblem(rankingBaseUrl); !problem.isEmpty()) {
        window_.ShowStatus(failed, problem);
        return;
    }

    window_.ShowStatus(QStringLiteral("Downloading Muse data file ..."));
    window_.SetRecordStatus(file, StateDownloading);
    // However the fetch ends, also by an error, the mark says what is on
    // disk: "+" while an archive is there (a failed force download keeps
    // the old one), "" when none is; and the archive's bytes are released.
    struct EndOfFetch {
        TFlowWindow& window;
        TCatalogueState& state;
        TDownloadLzhDialog& dialog;
        const std::string& file;
        ~EndOfFetch()
        {
            dialog.Stream.Clear();
            window.SetRecordStatus(file, state.HasArchive(file) ? StateDownloaded : StateNone);
        }
    } endOfFetch{window_, state_, dialog_, file};

    dialog_.RankingBaseUrl = rankingBaseUrl;
    if (!dialog_.Execute(number, file)) {
        window_.ShowStatus(failed, dialog_.FailureReason());
        return;
    }
    try {
        // Replaced atomically: a failed save keeps the archive that was there.
        dialog_.Stream.SaveToFile(archive.toStdString());
    } catch (const TOrvelError& e) {
        window_.ShowStatus(failed, QStringLiteral("cannot write %1: %2").arg(FromUtf8(file), FromUtf8(e.Reason())));
        return;
    }
    dialog_.Stream.Clear();
    window_.ShowStatus(QStringLiteral("Download %1 success.").arg(FromUtf8(file)));
    window_.SetRecordStatus(file, StateDownloaded);
    extract_.Run(file);
}

} // namespace orvel
