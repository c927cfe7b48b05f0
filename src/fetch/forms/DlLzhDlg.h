#pragma once

#include "net/forms/download_dialog.h"
#include "net/download_stream.h"

#include <string>

class QLabel;
class QProgressBar;

namespace orvel {

// Fetches one piece's archive into Stream: first the site's download-ranking
// answer (302), whose first link must name the expected archive, then the
// archive itself (200).
class TDownloadLzhDialog : public TDownloadDialog {
    Q_OBJECT
public:
    explicit TDownloadLzhDialog(QWidget* parent = nullptr);
    ~TDownloadLzhDialog() override;

    // key: the piece's number (leading blanks are dropped); fileName: the
    // archive the catalogue expects. True when Stream holds the archive.
    bool Execute(const std::string& key, const std::string& fileName);

    // The base of the download-ranking endpoint, ending in "/".
    std::string RankingBaseUrl;
    // The last response body; the caller saves and clears it.
    TDownloadSTream Stream;

    QLabel* MessageLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;

    static const char* MismatchMessage();

protected:
    void Run() override;

private:
    void DownloadArchive();
    TransferResult RunStage(const std::string& url, int expectedStatus, bool showProgress);

    std::string ArchiveFileName;
    std::string PieceKey;
};

} // namespace orvel
