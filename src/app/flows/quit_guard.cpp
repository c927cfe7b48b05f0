/*
 * Decides whether the window may close now or must wait for the flows to end. MayClose answers at
 * once, and a close it puts off is remembered in closeRequested_ until busyChanged finds both of
 * the runner's slots empty; closeNow then tells that the window can go.
 */
#include "app/flows/quit_guard.h"

#include "app/flows/batch_fetch.h"
#include "app/flows/flow.h"
#include "app/flows/flow_window.h"

namespace orvel {

TQuitGuard::TQuitGuard(TFlowRunner& runner, TBatchFetchFlow& batch, TFlowWindow& window, QObject* parent)
    : QObject(parent), runner_(runner), batch_(batch), window_(window)
{
    connect(&runner_, &TFlowRunner::busyChanged, this, [this] {
        if (closeRequested_ && Idle()) {
            closeRequested_ = false;
            emit closeNow();
        }
    });
}

bool TQuitGuard::Idle() const
{
    return !runner_.IsBusy() && !runner_.Background();
}

bool TQuitGuard::MayClose()
{
    // Asked whether to fetch, not fetching yet: the question goes with the
    // window, answered No.
    if (batch_.Asking())
        batch_.Cancel();
    if (runner_.Background() && !closeRequested_) {
        // A batch in the background: the user decides whether it stops,
        // whatever else runs.
        if (!asking_) {
            // Further close requests while the question is open do not open a second one.
            asking_ = true;
            window_.Ask(
                QStringLiteral("StopBatchQuestion"),
                tr("OrvelPlayer is fetching the shown pieces (%1). Stop fetching and quit?").arg(batch_.Where()),
                [this](bool yes) {
                    asking_ = false;
                    if (!yes)
                        return;
                    closeRequested_ = true;
                    if (runner_.Background())
                        batch_.Cancel();
                    // The batch may have ended while the question was open; no busyChanged is then
                    // due, so closeNow is sent from here.
                    if (Idle()) {
                        closeRequested_ = false;
                        emit closeNow();
                    }
                },
                true);
        }
        return false;
    }
    // A foreground flow is not cancelled, only waited for. A repeated request after a yes also
    // lands here while the batch winds down.
    if (!Idle()) {
        closeRequested_ = true;
        return false;
    }
    return true;
}

} // namespace orvel
