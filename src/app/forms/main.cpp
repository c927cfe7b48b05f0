#include "app/forms/PlayerForm.h"
#include "app/forms/SiteDlg.h"
#include "app/forms/VerDlg.h"
#include "app/forms/player_startup.h"
#include "base/translations.h"
#include "base/utf8_text.h"
#include "ui/error_report.h"
#include "catalogue/forms/SearchDlg.h"
#include "fetch/forms/DlLzhDlg.h"
#include "update/forms/DlDataDlg.h"

#include <memory>

using namespace orvel;

int main(int argc, char** argv)
{
    TOrvelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvelPlayer"));
    // Every text is made in the window's language: it comes first.
    InstallTranslations(FromUtf8(StoredLanguage()));

    // The forms, each once for the whole run, the main window first; its
    // start-up runs before the dialogs, which read their stored positions
    // from the settings file it finds.
    auto playerForm = std::make_unique<TOrvelPlayerForm>();
    const bool started = playerForm->FormCreate();
    auto downloadDatabaseDialog = std::make_unique<TDownloadDatabaseDialog>(playerForm.get());
    auto downloadLzhDialog = std::make_unique<TDownloadLzhDialog>(playerForm.get());
    auto searchDialog = std::make_unique<TSearchDialog>(playerForm.get());
    auto versionDialog = std::make_unique<TVersionDialog>(playerForm.get());
    auto siteDialog = std::make_unique<TSiteDialog>(playerForm.get());
    playerForm->AttachDialogs({downloadDatabaseDialog.get(), downloadLzhDialog.get(), searchDialog.get(),
                               versionDialog.get(), siteDialog.get()});

    int result = 0;
    if (started) {
        playerForm->show();
        result = QApplication::exec();
    }

    // Shut-down: each form writes its part of the settings file.
    RunReported([&] { playerForm->FormDestroy(); });
    RunReported([&] { downloadDatabaseDialog->FormDestroy(); });
    RunReported([&] { downloadLzhDialog->FormDestroy(); });
    RunReported([&] { searchDialog->FormDestroy(); });
    RunReported([&] { siteDialog->FormDestroy(); });
    return result;
}
