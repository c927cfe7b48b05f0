#pragma once

#include <QtGlobal>

#include <functional>
#include <string>

namespace orvel {

class TDownloadSTream;

// The flags a download dialog keeps for its transfers.
struct TTransferFlags {
    bool Busy = false;      // a request is outstanding
    bool Succeeded = false; // the body arrived completely
    bool Cancelled = false; // the user pressed Cancel
};

enum class TransferResult { Complete, Failed, Cancelled };

// What a dialog adds to the transfer's own handling.
struct TTransferHooks {
    std::function<void(qint64 total)> headersAccepted; // the expected status came; total -1 when unknown
    std::function<void(int size)> bodyBlock;      // a block was stored
    std::function<void()> connectionClosed;       // the connection ended
    std::function<void()> finished;               // the transfer is over, on every path
};

// Fetches url into stream, on the calling thread, processing events while
// it waits so the window stays responsive and Cancel can set
// flags.Cancelled, which wins whenever it is seen: before the request, while
// waiting, or in the pass that ends it. Only a response with expectedStatus
// is read; anything
// else, a lost connection, a failed connect or a body the stream cannot
// hold ends the transfer as failed. An error raised while the body arrives
// leaves the transfer after its clean-up.
TransferResult RunTransfer(const std::string& url, int expectedStatus, TDownloadSTream& stream,
                           TTransferFlags& flags, const TTransferHooks& hooks = {});

} // namespace orvel
