#pragma once

#include <QObject>

namespace orvel {

class TBatchFetchFlow;
class TFlowRunner;
class TFlowWindow;

// Whether the window may close now. A Quit while a flow runs closes the
// window once every flow has ended; a Quit during a batch of fetches asks
// whether to stop it, once however often it comes, and Yes stops it and
// closes once everything has ended, also when the batch ended while the
// question was open; a batch still asking whether to begin is answered No.
class TQuitGuard : public QObject {
    Q_OBJECT
public:
    TQuitGuard(TFlowRunner& runner, TBatchFetchFlow& batch, TFlowWindow& window, QObject* parent = nullptr);

    // The window is asked to close: true when it may, now.
    bool MayClose();

signals:
    // Closing was asked for, and what it waited for has ended.
    void closeNow();

private:
    bool Idle() const;

    TFlowRunner& runner_;
    TBatchFetchFlow& batch_;
    TFlowWindow& window_;
    // The window closes once every flow has ended.
    bool closeRequested_ = false;
    // The question whether to stop the batch is open.
    bool asking_ = false;
};

} // namespace orvel
