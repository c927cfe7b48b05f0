#include "update/transfer.h"

#include "update/download_stream.h"
#include "update/http_client.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <limits>

namespace orvel {

namespace {

// Reserved before every request: typical pages and archives then arrive
// without a reallocation.
constexpr std::int32_t ReservedBytes = 2097152;

struct OnExit {
    const std::function<void()>& f;
    ~OnExit()
    {
        if (f)
            f();
    }
};

} // namespace

TransferResult RunTransfer(const std::string& url, int expectedStatus, TDownloadSTream& stream,
                           TTransferFlags& flags, const TTransferHooks& hooks)
{
    const OnExit onExit{hooks.finished};
    // A Cancel pressed before the request was sent wins too.
    if (flags.Cancelled)
        return TransferResult::Cancelled;
    stream.Clear();
    stream.SetCapacity(ReservedBytes);
    flags.Busy = true;
    flags.Succeeded = false;

    THttpClient client;
    client.OnHeadersProcessed = [&] {
        // A body announced larger than the 32-bit stream can hold fails at
        // once rather than after 2 GiB have arrived.
        if (client.Status() != expectedStatus ||
            client.ContentLength() > std::numeric_limits<std::int32_t>::max()) {
            client.CloseConnection();
            return;
        }
        if (hooks.headersAccepted)
            hooks.headersAccepted(client.ContentLength());
    };
    client.OnBodyBlock = [&](const char* data, int size) {
        // A body the 32-bit stream cannot hold fails the transfer.
        if (stream.GetSize() + size > std::numeric_limits<std::int32_t>::max()) {
            client.CloseConnection();
            return 0;
        }
        stream.WriteAll(data, size);
        if (hooks.bodyBlock)
            hooks.bodyBlock(size);
        return size;
    };
    client.OnBodyComplete = [&] {
        flags.Succeeded = true;
        client.CloseConnection();
    };
    client.OnConnectionClosed = [&] {
        flags.Busy = false;
        if (hooks.connectionClosed)
            hooks.connectionClosed();
    };
    client.SendRequest(SplitUrl(url));

    while (flags.Busy) {
        // Waits for network events, timers and user input alike.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        client.RethrowError();
        // A Cancel handled in the same pass as the end of the body still
        // wins: the user asked before the transfer was seen to be over.
        if (flags.Cancelled) {
            client.CloseConnection();
            return TransferResult::Cancelled;
        }
    }
    client.RethrowError();
    if (flags.Cancelled)
        return TransferResult::Cancelled;
    return flags.Succeeded ? TransferResult::Complete : TransferResult::Failed;
}

} // namespace orvel
