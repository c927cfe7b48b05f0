#include "net/transfer.h"

#include "net/download_stream.h"
#include "net/http_client.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <limits>

namespace orvel {

namespace {

// Reserved before every request: typical pages and archives then arrive
// without a reallocation.
constexpr std::int32_t ReservedBytes = 2097152;

QString TooLarge()
{
    return QStringLiteral("the answer is larger than the 2 GiB a download may be");
}

} // namespace

TTransfer::TTransfer(TDownloadSTream& stream, TTransferFlags& flags, TTransferHooks hooks)
    : stream_(stream), flags_(flags), hooks_(std::move(hooks))
{
}

TTransfer::~TTransfer()
{
    if (client_ && client_->IsOpen()) {
        client_->OnConnectionClosed = [this] { flags_.Busy = false; };
        client_->CloseConnection();
    }
    client_.reset();
    Finish();
}

void TTransfer::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (hooks_.finished)
        hooks_.finished();
}

void TTransfer::Start(const std::string& url, int expectedStatus)
{
    finished_ = false;
    expectedStatus_ = expectedStatus;
    url_ = QString::fromStdString(url);
    // A Cancel pressed before the request was sent wins too: nothing is sent.
    if (flags_.Cancelled)
        return;
    // The block is kept from one request to the next (SetCapacity leaves a
    // block of that size alone): releasing and mapping it again for every
    // listing page cost more than the rest of our side of its transfer.
    stream_.Empty();
    stream_.SetCapacity(ReservedBytes);
    flags_.Busy = true;
    flags_.Succeeded = false;
    flags_.FailureReason.clear();
    flags_.Unreachable = false;

    client_ = std::make_unique<THttpClient>();
    THttpClient& client = *client_;
    client.OnHeadersProcessed = [this, &client] {
        if (client.Status() != expectedStatus_) {
            flags_.FailureReason = QStringLiteral("the site answered %1 %2 for %3")
                                       .arg(QString::number(client.Status()), client.StatusText(), url_);
            client.CloseConnection();
            return;
        }
        // A body announced larger than the 32-bit stream can hold fails at
        // once rather than after 2 GiB have arrived.
        if (client.ContentLength() > std::numeric_limits<std::int32_t>::max()) {
            flags_.FailureReason = TooLarge();
            client.CloseConnection();
            return;
        }
        if (hooks_.headersAccepted)
            hooks_.headersAccepted(client.ContentLength());
    };
    client.OnBodyBlock = [this, &client](const char* data, int size) {
        // A body the 32-bit stream cannot hold fails the transfer.
        if (stream_.GetSize() + size > std::numeric_limits<std::int32_t>::max()) {
            flags_.FailureReason = TooLarge();
            client.CloseConnection();
            return 0;
        }
        stream_.WriteAll(data, size);
        if (hooks_.bodyBlock)
            hooks_.bodyBlock(size);
        return size;
    };
    client.OnBodyComplete = [this, &client] {
        flags_.Succeeded = true;
        client.CloseConnection();
    };
    client.OnConnectionClosed = [this, &client] {
        if (flags_.FailureReason.isEmpty() && !flags_.Succeeded) {
            flags_.FailureReason = client.FailureReason();
            flags_.Unreachable = client.Unreachable();
        }
        flags_.Busy = false;
        if (hooks_.connectionClosed)
            hooks_.connectionClosed();
    };
    client.SendRequest(SplitUrl(url));
}

TransferResult TTransfer::Wait()
{
    struct FinishOnExit {
        TTransfer& t;
        ~FinishOnExit() { t.Finish(); }
    } finishOnExit{*this};
    if (!client_)
        return TransferResult::Cancelled;
    while (flags_.Busy) {
        // Waits for network events, timers and user input alike.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        client_->RethrowError();
        // A Cancel handled in the same pass as the end of the body still
        // wins: the user asked before the transfer was seen to be over.
        if (flags_.Cancelled) {
            client_->CloseConnection();
            return TransferResult::Cancelled;
        }
    }
    client_->RethrowError();
    if (flags_.Cancelled)
        return TransferResult::Cancelled;
    return flags_.Succeeded ? TransferResult::Complete : TransferResult::Failed;
}

TransferResult RunTransfer(const std::string& url, int expectedStatus, TDownloadSTream& stream, TTransferFlags& flags,
                           const TTransferHooks& hooks)
{
    TTransfer transfer(stream, flags, hooks);
    transfer.Start(url, expectedStatus);
    return transfer.Wait();
}

} // namespace orvel
