#pragma once

#include "catalogue/catalogue_db.h"
#include "net/forms/download_dialog.h"
#include "update/update_job.h"

#include <QPointer>

#include <array>

class QLabel;

namespace orvel {

// Shows the catalogue update: a line per genre with its mark ("", ">"
// while it is fetched, "v" when done) and the bytes received so far, shown
// every 500 ms while the genre's pages arrive: the last page that arrived
// since the previous tick, with "(Parsing ...)", or else the bytes so far.
// Pages may come a thousand times a second; a label changed for each would
// repaint the dialog for each.
class TDownloadDatabaseDialog : public TDownloadDialog {
    Q_OBJECT
public:
    explicit TDownloadDatabaseDialog(QWidget* parent = nullptr);
    ~TDownloadDatabaseDialog() override;

    // Opens the dialog over job, which it starts once it is on screen; the
    // dialog closes when the job has finished (Ok, Cancel or Abort).
    void Execute(TUpdateJob& job);

    QTimer* DisplayTimer = nullptr;
    std::array<QLabel*, GenreNames.size()> MarkLabels{};
    std::array<QLabel*, GenreNames.size()> GenreLabels{};

private:
    void DisplayTimerTimer();
    void ShowProgress(int genre, const QString& suffix);

    QPointer<TUpdateJob> job_;
    // The last page that arrived since the display timer's last tick.
    int arrivedGenre_ = -1;
    qint64 arrivedBytes_ = 0;
};

} // namespace orvel
