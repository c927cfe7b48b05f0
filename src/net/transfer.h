#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <string>

namespace orvel {

class TDownloadSTream;
class THttpClient;

// The flags a download dialog keeps for its transfers.
struct TTransferFlags {
    bool Busy = false;      // a request is outstanding
    bool Succeeded = false; // the body arrived completely
    bool Cancelled = false; // the user pressed Cancel
    // Why the last transfer failed, in plain words; Unreachable when the
    // site gave no answer at all (no host, refused, silent).
    QString FailureReason;
    bool Unreachable = false;
};

enum class TransferResult { Complete, Failed, Cancelled };

// What a dialog adds to the transfer's own handling.
struct TTransferHooks {
    std::function<void(qint64 total)> headersAccepted; // the expected status came; total -1 when unknown
    std::function<void(int size)> bodyBlock;           // a block was stored
    std::function<void()> connectionClosed;            // the connection ended
    std::function<void()> finished;                    // the transfer is over, on every path
};

// One transfer started now and waited for later, so that the caller can do
// other work while the server answers. Fetches url into stream on the
// calling thread; Wait processes events so the window stays responsive and
// Cancel can set flags.Cancelled, which wins whenever it is seen: before the
// request, while waiting, or in the pass that ends it. Only a response with
// expectedStatus is read; anything else, a lost connection, a failed connect
// or a body the stream cannot hold ends the transfer as failed. An error
// raised while the body arrives leaves Wait after the clean-up. A transfer
// destroyed before it ended closes its connection.
class TTransfer {
public:
    TTransfer(TDownloadSTream& stream, TTransferFlags& flags, TTransferHooks hooks = {});
    ~TTransfer();
    TTransfer(const TTransfer&) = delete;
    TTransfer& operator=(const TTransfer&) = delete;

    // Sends the request, unless a Cancel was pressed already.
    void Start(const std::string& url, int expectedStatus);
    // Processes events until the transfer is over.
    TransferResult Wait();

private:
    void Finish();

    TDownloadSTream& stream_;
    TTransferFlags& flags_;
    TTransferHooks hooks_;
    std::unique_ptr<THttpClient> client_;
    int expectedStatus_ = 0;
    QString url_;
    bool finished_ = true;
};

// Start and Wait in one.
TransferResult RunTransfer(const std::string& url, int expectedStatus, TDownloadSTream& stream, TTransferFlags& flags,
                           const TTransferHooks& hooks = {});

} // namespace orvel
