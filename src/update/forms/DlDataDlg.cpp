/*
 * Shows a running catalogue update, one row per genre, driven by the job's signals. A started
 * genre gets its mark and sets the display timer going, which refreshes the byte count between
 * pages; a finished one stops the timer and loses its suffix. The handlers and the timer all write
 * through ShowProgress, so the last writer decides what a row says.
 */
#include "update/forms/DlDataDlg.h"

#include "base/utf8_text.h"
#include "net/html_text.h"
#include "ui/widgets.h"
#include "update/update_job.h"

#include <QLabel>
#include <QTimer>

namespace orvel {

namespace {

constexpr char Section[] = "DownloadDatabaseDialog";

QString BytesText(qint64 bytes)
{
    // Called through the class because a free function has no tr() of its own; the text belongs to
    // the dialog's translation context.
    return TDownloadDatabaseDialog::tr(" (%1 bytes)").arg(FromUtf8(GroupThousands(std::to_string(bytes))));
}

} // namespace

TDownloadDatabaseDialog::TDownloadDatabaseDialog(QWidget* parent)
    : TDownloadDialog(parent, Section, tr("Update database - OrvelPlayer"), QSize(392, 400), 152, 352)
{
    MakeLabel(this, "MessageLabel", tr("Download Orvel database"), 24, 24, 171);

    DisplayTimer = MakeTimer(this, "DisplayTimer", 500, false);
    connect(DisplayTimer, &QTimer::timeout, this, &TDownloadDatabaseDialog::DisplayTimerTimer);

    for (std::size_t k = 0; k < GenreLabels.size(); ++k) {
        // Rows are 24 pixels apart: genre 0 is at 56, genre 2 at 104. The mark starts empty, so
        // its width is given; sized to its text it would leave no room for a later mark.
        const int top = 56 + 24 * static_cast<int>(k);
        MarkLabels[k] = MakeLabel(this, QStringLiteral("MarkLabel%1").arg(k), QString(), 40, top, 20);
        GenreLabels[k] = MakeLabel(this, QStringLiteral("GenreLabel%1").arg(k), FromUtf8(GenreNames[k]), 64, top, 300);
    }
}

TDownloadDatabaseDialog::~TDownloadDatabaseDialog() = default;

void TDownloadDatabaseDialog::Execute(TUpdateJob& job)
{
    // An earlier run leaves its marks and suffixes behind.
    for (std::size_t k = 0; k < GenreLabels.size(); ++k) {
        MarkLabels[k]->clear();
        GenreLabels[k]->setText(FromUtf8(GenreNames[k]));
    }
    job_ = &job;
    repainted_.invalidate();
    // No genre has this index, so the first page is painted at once.
    repaintedGenre_ = -1;
    connect(&job, &TUpdateJob::genreStarted, this, [this](int genre) {
        MarkLabels[static_cast<std::size_t>(genre)]->setText(QStringLiteral(">"));
        ShowProgress(genre, BytesText(0));
        DisplayTimer->start();
    });
    connect(&job, &TUpdateJob::pageArrived, this, [this](int genre, qint64 bytes) {
        // Shown while the page is parsed, which happens on this thread at
        // once: painted now, though not more often than the eye can follow,
        // since pages may come a thousand times a second.
        ShowProgress(genre, BytesText(bytes) + tr(" (Parsing ...)"));
        QLabel* label = GenreLabels[static_cast<std::size_t>(genre)];
        // setText only schedules a paint, which would wait until parsing gives the thread back;
        // repaint() draws immediately. With pages of one genre at 0, 40 and 120 ms, those at 0 and
        // 120 are painted.
        if (!repainted_.isValid() || repainted_.hasExpired(RepaintMs) || genre != repaintedGenre_) {
            label->repaint();
            repainted_.start();
            repaintedGenre_ = genre;
        }
    });
    connect(&job, &TUpdateJob::genreDone, this, [this](int genre) {
        DisplayTimer->stop();
        MarkLabels[static_cast<std::size_t>(genre)]->setText(QStringLiteral("v"));
        ShowProgress(genre, QString());
    });
    // Stops the ticks also when the job ends before the current genre is done.
    connect(&job, &TJob::ending, DisplayTimer, &QTimer::stop);
    ShowJob(job);
}

void TDownloadDatabaseDialog::ShowProgress(int genre, const QString& suffix)
{
    const std::size_t k = static_cast<std::size_t>(genre);
    // Built from the bare name each time, so a new suffix replaces the old one.
    GenreLabels[k]->setText(FromUtf8(GenreNames[k]) + suffix);
}

void TDownloadDatabaseDialog::DisplayTimerTimer()
{
    // job_ becomes null when the job is destroyed, and a later tick then does nothing.
    if (job_)
        ShowProgress(job_->GenreIndex(), BytesText(job_->ReceivedBytes()));
}

} // namespace orvel
