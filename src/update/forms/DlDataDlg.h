#pragma once

#include "catalogue/catalogue_db.h"
#include "net/forms/download_dialog.h"
#include "net/download_stream.h"

#include <array>
#include <cstdint>
#include <string>

class QLabel;

namespace orvel {

// The catalogue update: every listing page of every genre, one after
// another, into DownloadedDatabase, with a line of progress per genre.
class TDownloadDatabaseDialog : public TDownloadDialog {
    Q_OBJECT
public:
    explicit TDownloadDatabaseDialog(QWidget* parent = nullptr);
    ~TDownloadDatabaseDialog() override;

    // Runs the update modally; true when every genre arrived.
    bool Execute();

    // The base of the listing endpoint, ending in "/".
    std::string CatalogueBaseUrl;
    // The records of the last run.
    TOrvelDatabase DownloadedDatabase;

    QTimer* DisplayTimer = nullptr;
    std::array<QLabel*, GenreNames.size()> MarkLabels{};
    std::array<QLabel*, GenreNames.size()> GenreLabels{};

protected:
    void Run() override;

private:
    void DisplayTimerTimer();
    void DownloadDatabase();
    void ShowProgress(const std::string& suffix);

    int GenreIndex = 0;
    // Wider than a page can be: one genre's pages together may pass 2 GiB.
    std::int64_t ReceivedBytes = 0;
    TDownloadSTream Stream;
};

} // namespace orvel
