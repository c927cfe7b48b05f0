#pragma once

#include "base/job.h"

#include <QPointer>
#include <QWidget>

class QProgressBar;
class QPushButton;

namespace orvel {

// A job at work in the status bar while the window stays free to use: its
// text and progress in a bar, and a Cancel button that cancels it. Hidden
// while no job runs.
class TJobStatus : public QWidget {
    Q_OBJECT
public:
    explicit TJobStatus(QWidget* parent = nullptr);

    // Shows job until it has ended; text says what it does ("Extracting
    // m00710.lzh"). Whoever owns the job starts it.
    void Show(TJob& job, const QString& text);
    TJob* Job() const { return job_; }

    QProgressBar* Bar = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    static constexpr int MinBarWidth = 220;
    static constexpr int MaxBarWidth = 420;

    void Progress(qint64 done, qint64 total);
    void ShowText();

    QPointer<TJob> job_;
    QString text_;
    bool described_ = false; // the job describes its own progress
};

} // namespace orvel
