#include "net/transfer.h"

#include "net/download_stream.h"
#include "net/http_client.h"

#include <limits>

namespace orvel {

namespace {

// Reserved before every request: typical pages and archives then arrive
// without a reallocation.
constexpr std::int32_t ReservedBytes = 2097152;

} // namespace

TTransfer::TTransfer(TDownloadSTream& stream, std::string url, int expectedStatus, QObject* parent)
    : TJob(parent), stream_(stream), url_(std::move(url)), expectedStatus_(expectedStatus)
{
}

TTransfer::~TTransfer()
{
    Stop();
}

void TTransfer::Stop()
{
    if (!client_)
        return;
    // Nothing of a stopped transfer reports any more.
    client_->OnHeadersProcessed = nullptr;
    client_->OnBodyBlock = nullptr;
    client_->OnBodyComplete = nullptr;
    client_->OnConnectionClosed = nullptr;
    client_->CloseConnection();
    // Stopped from one of its own handlers (a Cancel on the progress of a
    // block), the client goes once that handler has returned.
    if (client_->InHandler())
        client_.release()->deleteLater();
    else
        client_.reset();
}

void TTransfer::Run()
{
    // The block is kept from one request to the next (SetCapacity leaves a
    // block of that size alone): releasing and mapping it again for every
    // listing page cost more than the rest of our side of its transfer.
    stream_.Empty();
    stream_.SetCapacity(ReservedBytes);

    client_ = std::make_unique<THttpClient>();
    THttpClient& client = *client_;
    client.OnHeadersProcessed = [this, &client] {
        if (client.Status() != expectedStatus_) {
            refusal_ = client.StatusFailure(QString::fromStdString(url_));
            client.CloseConnection();
            return;
        }
        // A body announced larger than the 32-bit stream can hold fails at
        // once rather than after 2 GiB have arrived.
        if (client.ContentLength() > std::numeric_limits<std::int32_t>::max()) {
            refusal_ = TFailure::Of(FailureKind::TooLarge);
            client.CloseConnection();
            return;
        }
        total_ = client.ContentLength();
        emit headersAccepted(total_);
    };
    client.OnBodyBlock = [this, &client](const char* data, int size) {
        // A body the 32-bit stream cannot hold fails the transfer.
        if (stream_.GetSize() + size > std::numeric_limits<std::int32_t>::max()) {
            refusal_ = TFailure::Of(FailureKind::TooLarge);
            client.CloseConnection();
            return 0;
        }
        stream_.WriteAll(data, size);
        emit progress(stream_.GetSize(), total_);
        return size;
    };
    client.OnBodyComplete = [this, &client] {
        succeeded_ = true;
        client.CloseConnection();
    };
    client.OnConnectionClosed = [this] { Closed(); };
    client.SendRequest(SplitUrl(url_));
}

void DropTransfer(TTransfer*& transfer, QObject* owner)
{
    if (!transfer)
        return;
    transfer->disconnect(owner);
    transfer->Cancel();
    transfer->deleteLater();
    transfer = nullptr;
}

void TTransfer::Closed()
{
    // The program's own error (the stream cannot grow) comes first; then
    // what this side refused; then what the connection says.
    const TFailure& connection = client_->Failure();
    if (connection.kind == FailureKind::Error)
        Finish(connection);
    else if (refusal_.Failed())
        Finish(refusal_);
    else if (succeeded_)
        Finish({});
    else if (connection.Failed())
        Finish(connection);
    else
        Finish(TFailure::Of(FailureKind::CutShort, {}, {}, stream_.GetSize(), total_));
}

} // namespace orvel
