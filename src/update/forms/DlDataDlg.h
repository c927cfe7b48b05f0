#pragma once

#include "catalogue/catalogue_db.h"
#include "net/forms/download_dialog.h"
#include "update/update_job.h"

#include <QElapsedTimer>
#include <QPointer>

#include <array>

class QLabel;

namespace orvel {

// Shows the catalogue update: a line per genre with its mark ("", ">"
// while it is fetched, "v" when done) and the bytes received so far, every
// 500 ms while the genre's pages arrive, and with "(Parsing ...)" while a
// page that has arrived is parsed. Pages may come a thousand times a
// second: the label is painted at once for a genre's first page and then
// at most every 100 ms.
class TDownloadDatabaseDialog : public TDownloadDialog {
    Q_OBJECT
public:
    explicit TDownloadDatabaseDialog(QWidget* parent = nullptr);
    ~TDownloadDatabaseDialog() override;

    // Opens the dialog over job until it has ended (Ok, Cancel or Abort);
    // whoever owns the job starts it.
    void Execute(TUpdateJob& job);

    QTimer* DisplayTimer = nullptr;
    std::array<QLabel*, GenreNames.size()> MarkLabels{};
    std::array<QLabel*, GenreNames.size()> GenreLabels{};

private:
    void DisplayTimerTimer();
    void ShowProgress(int genre, const QString& suffix);

    static constexpr int RepaintMs = 100;

    QPointer<TUpdateJob> job_;
    // When a page's "(Parsing ...)" was last painted, and for which genre.
    QElapsedTimer repainted_;
    int repaintedGenre_ = -1;
};

} // namespace orvel
