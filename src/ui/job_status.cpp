#include "ui/job_status.h"

#include "base/job.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace orvel {

TJobStatus::TJobStatus(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("JobStatus"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    Bar = new QProgressBar(this);
    Bar->setObjectName(QStringLiteral("JobProgressBar"));
    Bar->setTextVisible(true);
    // The status line is 19 pixels high: the bar and the button fit in it.
    Bar->setFixedSize(MinBarWidth, 17);
    layout->addWidget(Bar);
    CancelButton = new QPushButton(tr("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("JobCancelButton"));
    // Reached by Tab, not taken by a click: Esc or Space on it cancels.
    CancelButton->setFocusPolicy(Qt::TabFocus);
    CancelButton->setFixedHeight(17);
    layout->addWidget(CancelButton);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        if (job_)
            job_->Cancel();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), CancelButton, nullptr, nullptr, Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, CancelButton, &QPushButton::click);
    hide();
}

void TJobStatus::Show(TJob& job, const QString& text)
{
    job_ = &job;
    text_ = text;
    described_ = false;
    Progress(0, -1);
    connect(&job, &TJob::progress, this, &TJobStatus::Progress);
    connect(&job, &TJob::described, this, [this](const QString& described) {
        // "Fetching 3 of 137: m00710.lzh" tells the progress itself.
        text_ = described;
        described_ = true;
        ShowText();
    });
    connect(&job, &TJob::stepped, this, [this](const QString& step) {
        text_ = step;
        described_ = false;
        Progress(0, -1);
    });
    connect(&job, &TJob::ending, this, [this, &job] {
        disconnect(&job, nullptr, this, nullptr);
        if (job_ == &job) {
            job_ = nullptr;
            hide();
        }
    });
    show();
}

void TJobStatus::Progress(qint64 done, qint64 total)
{
    // A bar of per mille: sizes pass what an int holds.
    if (total > 0) {
        Bar->setRange(0, 1000);
        Bar->setValue(static_cast<int>(std::min<qint64>(done, total) * 1000 / total));
    } else {
        Bar->setRange(0, 0);
    }
    ShowText();
}

void TJobStatus::ShowText()
{
    Bar->setFormat(described_ || Bar->maximum() == 0 ? text_ : text_ + QStringLiteral(" %p%"));
    // Wide enough for its text, within bounds: the status text keeps its room.
    const QString widest = Bar->format().replace(QStringLiteral("%p%"), QStringLiteral("100%"));
    Bar->setFixedWidth(std::clamp(Bar->fontMetrics().horizontalAdvance(widest) + 24, MinBarWidth, MaxBarWidth));
}

} // namespace orvel
