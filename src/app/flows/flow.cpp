#include "app/flows/flow.h"

namespace orvel {

bool TFlowRunner::Run(TFlow& flow, const std::function<void()>& start)
{
    if (running_)
        return false;
    running_ = &flow;
    connection_ = connect(&flow, &TFlow::finished, this, &TFlowRunner::Finished);
    emit busyChanged(true);
    try {
        start();
    } catch (...) {
        // A flow that could not start is not running.
        if (running_ == &flow)
            Finished();
        throw;
    }
    if (running_ == &flow && !flow.IsRunning())
        Finished(); // it had nothing to do
    return true;
}

void TFlowRunner::Finished()
{
    disconnect(connection_);
    running_ = nullptr;
    emit busyChanged(false);
}

} // namespace orvel
