#include "ui/job_status.h"

#include "base/job.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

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
    Bar->setFixedWidth(220);
    layout->addWidget(Bar);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("JobCancelButton"));
    CancelButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(CancelButton);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        if (job_)
            job_->Cancel();
    });
    hide();
}

void TJobStatus::Run(TJob& job, const QString& text)
{
    job_ = &job;
    text_ = text;
    Progress(0, -1);
    connect(&job, &TJob::progress, this, &TJobStatus::Progress);
    connect(&job, &TJob::described, this, [this](const QString& described) {
        text_ = described;
        Bar->setFormat(Bar->maximum() > 0 ? text_ + QStringLiteral(" %p%") : text_);
    });
    connect(&job, &TJob::finished, this, [this, &job] {
        disconnect(&job, nullptr, this, nullptr);
        if (job_ == &job) {
            job_ = nullptr;
            hide();
        }
    });
    show();
    job.Start();
}

void TJobStatus::Progress(qint64 done, qint64 total)
{
    // A bar of per mille: sizes pass what an int holds.
    if (total > 0) {
        Bar->setRange(0, 1000);
        Bar->setValue(static_cast<int>(std::min<qint64>(done, total) * 1000 / total));
        Bar->setFormat(text_ + QStringLiteral(" %p%"));
    } else {
        Bar->setRange(0, 0);
        Bar->setFormat(text_);
    }
}

} // namespace orvel
