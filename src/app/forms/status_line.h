#pragma once

#include "app/status_texts.h"

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;
class QTimer;

namespace orvel {

class TElidedLabel;
class TJob;
class TJobStatus;

// The status line: one text at a time, with why it failed or what it did
// beside it, cleared 10 seconds after the last one; a job at work on its
// right with its progress and Cancel. The last failure stays at hand after
// the line has cleared: in the bar's tooltip, and shown again by a click on
// the cleared line. A click on a text that leads somewhere (the new pieces,
// the batch's failures) says so through clicked.
class TStatusLine : public QObject {
    Q_OBJECT
public:
    explicit TStatusLine(QStatusBar& bar);

    void Show(const TStatus& status);
    // Shows job at work until it has ended; text says what it does.
    void Track(TJob& job, const QString& text);
    // The text shown now; empty once cleared.
    QString Text() const;

    QLabel* StatusText = nullptr;
    TElidedLabel* StatusDetail = nullptr;
    TJobStatus* JobStatus = nullptr;
    QTimer* ClearStatusTimer = nullptr;

signals:
    void clicked(orvel::TStatusClick what);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearStatusTimerTimer();
    void Paint(const TStatus& status);

    QStatusBar& bar_;
    TStatus shown_;
    TStatus lastFailure_;
};

} // namespace orvel
