#include "net/forms/download_dialog.h"

#include "ui/error_report.h"
#include "ui/stored_position.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

namespace orvel {

TDownloadDialog::TDownloadDialog(QWidget* parent, const char* section, const QString& caption, QSize size,
                                 int cancelLeft, int cancelTop)
    : QDialog(parent), section_(section)
{
    MakeFixedDialog(*this, section, caption, size);

    CancelButton = MakeButton(this, "CancelButton", QStringLiteral("Cancel"), cancelLeft, cancelTop);
    CancelButton->setDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, &TDownloadDialog::CancelButtonClick);

    StartTimer = MakeTimer(this, "StartTimer", 100, true);
    connect(StartTimer, &QTimer::timeout, this, &TDownloadDialog::StartTimerTimer);

    CancelButton->setFocus();
    LoadStoredPosition(*this, section_);
}

void TDownloadDialog::FormDestroy()
{
    SaveStoredPosition(*this, section_);
}

bool TDownloadDialog::RunModal()
{
    // Cleared before the dialog shows, so a Cancel pressed before the task
    // starts is not forgotten.
    flags_.Cancelled = false;
    failureReason_.clear();
    siteUnreachable_ = false;
    StartTimer->start();
    CancelButton->setFocus();
    exec();
    // A Cancel seen after the task ended is still the user's last word.
    if (result() == Ok && flags_.Cancelled)
        setResult(Cancel);
    return result() == Ok;
}

void TDownloadDialog::StartTimerTimer()
{
    StartTimer->stop();
    running_ = true;
    try {
        Run();
    } catch (const std::exception& e) {
        running_ = false;
        ShowErrorReport(QString::fromUtf8(e.what()));
        done(Abort);
        return;
    }
    running_ = false;
}

void TDownloadDialog::Fail(const QString& reason, bool siteUnreachable)
{
    failureReason_ = reason;
    siteUnreachable_ = siteUnreachable;
    done(Abort);
}

void TDownloadDialog::EndUncompleted()
{
    if (flags_.Cancelled)
        done(Cancel);
    else
        Fail(flags_.FailureReason, flags_.Unreachable);
}

void TDownloadDialog::reject()
{
    // Esc presses Cancel; the task notices it and ends the dialog itself.
    CancelButtonClick();
}

void TDownloadDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (!running_ && !StartTimer->isActive())
        done(Cancel);
}

void TDownloadDialog::CancelButtonClick()
{
    flags_.Cancelled = true;
}

} // namespace orvel
