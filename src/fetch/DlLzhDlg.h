#pragma once

#include "update/download_stream.h"
#include "update/transfer.h"

#include <QDialog>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace orvel {

// Fetches one piece's archive into Stream: first the site's download-ranking
// answer (302), whose first link must name the expected archive, then the
// archive itself (200).
class TDownloadLzhDialog : public QDialog {
    Q_OBJECT
public:
    enum ModalResult { Cancel = QDialog::Rejected, Ok = QDialog::Accepted, Abort = 3 };

    explicit TDownloadLzhDialog(QWidget* parent = nullptr);
    ~TDownloadLzhDialog() override;
    // Writes the dialog's position; called once at program end.
    void FormDestroy();

    // key: the piece's number (leading blanks are dropped); fileName: the
    // archive the catalogue expects. True when Stream holds the archive.
    bool Execute(const std::string& key, const std::string& fileName);

    // The base of the download-ranking endpoint, ending in "/".
    std::string RankingBaseUrl;
    // The last response body; the caller saves and clears it.
    TDownloadSTream Stream;

    QLabel* MessageLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* CancelButton = nullptr;
    QTimer* StartTimer = nullptr;

    static const char* MismatchMessage();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartTimerTimer();
    void CancelButtonClick();
    void DownloadArchive();
    TransferResult RunStage(const std::string& url, int expectedStatus, bool showProgress);

    TTransferFlags flags_;
    std::string ArchiveFileName;
    std::string PieceKey;
    bool running_ = false;
};

} // namespace orvel
