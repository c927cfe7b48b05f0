#pragma once

#include "net/forms/download_dialog.h"

#include <string>

class QLabel;
class QProgressBar;

namespace orvel {

class TFetchJob;

// Shows the fetch of one piece's archive: "Downloading HTML data ..." while
// the site's download-ranking answer comes, then "Downloading <file>...",
// each with the bytes of its answer received so far.
class TDownloadLzhDialog : public TDownloadDialog {
    Q_OBJECT
public:
    explicit TDownloadLzhDialog(QWidget* parent = nullptr);
    ~TDownloadLzhDialog() override;

    // Opens the dialog over job until it has ended (Ok, Cancel or Abort);
    // whoever owns the job starts it.
    void Execute(TFetchJob& job);

    QLabel* MessageLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
};

} // namespace orvel
