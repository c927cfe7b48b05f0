/*
 * Shows a fetch's two stages in a small dialog: a message naming what is being downloaded and,
 * under it, a bar counting the bytes of the current answer. Execute ties both widgets to one job's
 * signals and only then passes the job to ShowJob, so signals sent during that call are already
 * heard. The bar's maximum doubles as state between the handlers: zero means the size is unknown.
 */
#include "fetch/forms/DlLzhDlg.h"

#include "base/utf8_text.h"
#include "fetch/fetch_job.h"
#include "net/html_text.h"
#include "ui/widgets.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <limits>

namespace orvel {

namespace {

constexpr char Section[] = "DownloadLzhDialog";

QString Bytes(qint64 n)
{
    return FromUtf8(GroupThousands(std::to_string(n)));
}

} // namespace

TDownloadLzhDialog::TDownloadLzhDialog(QWidget* parent)
    : TDownloadDialog(parent, Section, tr("Download - OrvelPlayer"), QSize(312, 112), 112, 72)
{
    MessageLabel = MakeLabel(this, "MessageLabel", QString(), 24, 24, 264);

    // Beyond the message: how much of the archive has arrived.
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(24, 44, 264, 18);
    ProgressBar->setTextVisible(true);
    ProgressBar->hide();
}

TDownloadLzhDialog::~TDownloadLzhDialog() = default;

void TDownloadLzhDialog::Execute(TFetchJob& job)
{
    // Clears what an earlier job left showing.
    MessageLabel->clear();
    ProgressBar->hide();
    const QString file = FromUtf8(job.FileName());
    connect(&job, &TFetchJob::stageStarted, this, [this, file](int stage) {
        MessageLabel->setText(stage == TFetchJob::RankingStage ? tr("Downloading HTML data ...")
                                                               : tr("Downloading %1...").arg(file));
        // Each answer's bytes, the archive's against its size once known.
        ProgressBar->hide();
        // Drops the previous answer's size, so that the ranking answer's bytes are shown as a bare
        // count.
        ProgressBar->setRange(0, 0);
    });
    connect(&job, &TFetchJob::archiveAnnounced, this, [this](qint64 total) {
        // The bar counts in int: a total of -1, 0 or 3000000000 is treated as unknown.
        const bool known = total > 0 && total <= std::numeric_limits<int>::max();
        ProgressBar->setRange(0, known ? static_cast<int>(total) : 0);
        ProgressBar->setValue(0);
        ProgressBar->setFormat(known ? tr("%1 of %2 bytes").arg(QStringLiteral("0"), Bytes(total))
                                     : tr("%1 bytes").arg(QStringLiteral("0")));
        ProgressBar->show();
    });
    connect(&job, &TJob::progress, this, [this](qint64 received, qint64) {
        if (ProgressBar->maximum() > 0) {
            // QProgressBar ignores a value past its maximum, hence the clamp: 1200 received of
            // 1000 fills the bar, while the text still tells 1200.
            ProgressBar->setValue(static_cast<int>(std::min<qint64>(received, ProgressBar->maximum())));
            ProgressBar->setFormat(tr("%1 of %2 bytes").arg(Bytes(received), Bytes(ProgressBar->maximum())));
        } else {
            ProgressBar->setFormat(tr("%1 bytes").arg(Bytes(received)));
        }
        ProgressBar->show();
    });
    ShowJob(job);
}

} // namespace orvel
