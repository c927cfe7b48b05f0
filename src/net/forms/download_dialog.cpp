#include "net/forms/download_dialog.h"

#include "base/job.h"
#include "ui/stored_position.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QPushButton>

namespace orvel {

TDownloadDialog::TDownloadDialog(QWidget* parent, const char* section, const QString& caption, QSize size,
                                 int cancelLeft, int cancelTop)
    : QDialog(parent), section_(section)
{
    MakeFixedDialog(*this, section, caption, size);

    CancelButton = MakeButton(this, "CancelButton", tr("Cancel"), cancelLeft, cancelTop);
    CancelButton->setDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, &TDownloadDialog::CancelButtonClick);

    CancelButton->setFocus();
    LoadStoredPosition(*this, section_);
}

void TDownloadDialog::FormDestroy()
{
    SaveStoredPosition(*this, section_);
}

void TDownloadDialog::ShowJob(TJob& job)
{
    job_ = &job;
    // The job's end closes the dialog before its owner hears of it.
    connect(&job, &TJob::ending, this, &TDownloadDialog::JobFinished);
    setResult(0);
    CancelButton->setFocus();
    open();
}

void TDownloadDialog::JobFinished()
{
    const TFailure result = job_ ? job_->Result() : TFailure::Of(FailureKind::Cancelled);
    if (job_)
        disconnect(job_, nullptr, this, nullptr);
    job_ = nullptr;
    done(!result.Failed() ? Ok : result.Cancelled() ? Cancel : Abort);
}

void TDownloadDialog::reject()
{
    // Esc presses Cancel; the dialog closes when the job has ended.
    CancelButtonClick();
}

void TDownloadDialog::closeEvent(QCloseEvent* event)
{
    // The job's own end closes the dialog.
    event->ignore();
    if (!job_)
        done(Cancel);
}

void TDownloadDialog::CancelButtonClick()
{
    if (job_)
        job_->Cancel();
}

} // namespace orvel
