#pragma once

#include "catalogue/catalogue_db.h"
#include "update/download_stream.h"
#include "update/transfer.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace orvel {

// The catalogue update: every listing page of every genre, one after
// another, into DownloadedDatabase, with a line of progress per genre.
class TDownloadDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog's outcomes: Ok after the last genre, Cancel when the user
    // cancelled, Abort when a page failed.
    enum ModalResult { Cancel = QDialog::Rejected, Ok = QDialog::Accepted, Abort = 3 };

    explicit TDownloadDatabaseDialog(QWidget* parent = nullptr);
    ~TDownloadDatabaseDialog() override;
    // Writes the dialog's position; called once at program end.
    void FormDestroy();

    // Runs the update modally; true when every genre arrived.
    bool Execute();

    // The base of the listing endpoint, ending in "/".
    std::string CatalogueBaseUrl;
    // The records of the last run, in request order until the run sorts them.
    TOrvelDatabase DownloadedDatabase;

    QPushButton* CancelButton = nullptr;
    QTimer* StartTimer = nullptr;
    QTimer* DisplayTimer = nullptr;
    std::array<QLabel*, 12> MarkLabels{};
    std::array<QLabel*, 12> GenreLabels{};

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartTimerTimer();
    void DisplayTimerTimer();
    void CancelButtonClick();
    void DownloadDatabase();
    void ShowProgress(const std::string& suffix);

    TTransferFlags flags_;
    int GenreIndex = 0;
    std::int32_t ReceivedBytes = 0;
    TDownloadSTream Stream;
    bool running_ = false;
};

} // namespace orvel
