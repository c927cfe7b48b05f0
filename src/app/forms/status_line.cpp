/*
 * Fills the status bar with its labels and job display and decides what they say. Show paints a
 * status, keeps it aside when it is a failure, and restarts the timer whose tick paints an empty
 * status. Paint records what is on the line in shown_, and the event filter on the bar reads that
 * to decide what a click does.
 */
#include "app/forms/status_line.h"

#include "ui/elided_label.h"
#include "ui/job_status.h"
#include "ui/widgets.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace orvel {

// The bar is also the QObject parent, so this object goes when the bar goes.
TStatusLine::TStatusLine(QStatusBar& bar) : QObject(&bar), bar_(bar)
{
    bar.setObjectName(QStringLiteral("StatusBar"));
    bar.setSizeGripEnabled(false);
    bar.setFixedHeight(19);
    // Labels rather than a temporary message, which menus clear on hover.
    StatusText = new QLabel(&bar);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setTextFormat(Qt::PlainText);
    bar.addWidget(StatusText);
    // Why a step failed: shortened in the middle when long, whole in its
    // tooltip.
    StatusDetail = new TElidedLabel(&bar);
    StatusDetail->setObjectName(QStringLiteral("StatusDetail"));
    StatusDetail->setTextFormat(Qt::PlainText);
    StatusDetail->setForegroundRole(QPalette::PlaceholderText);
    // The stretch of 1 gives the detail the spare width, so it is shortened only when the bar is
    // really too narrow.
    bar.addWidget(StatusDetail, 1);
    JobStatus = new TJobStatus(&bar);
    bar.addPermanentWidget(JobStatus);
    bar.installEventFilter(this);

    ClearStatusTimer = MakeTimer(this, "ClearStatusTimer", 10000, true);
    connect(ClearStatusTimer, &QTimer::timeout, this, &TStatusLine::ClearStatusTimerTimer);
}

void TStatusLine::Show(const TStatus& status)
{
    Paint(status);
    if (status.failure) {
        // A later success leaves this copy and the tooltip alone; only another failure replaces
        // them.
        lastFailure_ = status;
        bar_.setToolTip(tr("Last failure: %1").arg(status.text) +
                        (status.detail.isEmpty() ? QString() : QStringLiteral("\n") + status.detail));
    }
    ClearStatusTimer->stop();
    ClearStatusTimer->start();
}

void TStatusLine::Paint(const TStatus& status)
{
    shown_ = status;
    StatusText->setText(status.text);
    StatusDetail->SetFullText(status.detail);
    StatusText->setToolTip(status.detail);
}

void TStatusLine::Track(TJob& job, const QString& text)
{
    JobStatus->Show(job, text);
}

QString TStatusLine::Text() const
{
    return StatusText->text();
}

void TStatusLine::ClearStatusTimerTimer()
{
    ClearStatusTimer->stop();
    // The empty text this leaves in shown_ is what a click is tested against before the last
    // failure is shown again.
    Paint({});
}

bool TStatusLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &bar_ && event->type() == QEvent::MouseButtonRelease) {
        if (shown_.click != TStatusClick::None) {
            emit clicked(shown_.click);
        } else if (shown_.text.isEmpty() && !lastFailure_.text.isEmpty()) {
            // A click on a cleared line shows the last failure again.
            Paint(lastFailure_);
            // Paint does not touch the timer, so without this start the recalled failure would
            // stay on the line.
            ClearStatusTimer->start();
        }
    }
    // The base class returns false, so the bar still receives the release.
    return QObject::eventFilter(watched, event);
}

} // namespace orvel
