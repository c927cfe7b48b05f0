#pragma once

#include "base/job.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <string>

namespace orvel {

class TDownloadSTream;
class THttpClient;

// One GET whose answer's body is received into a stream: a job. Only a
// response with expectedStatus is read; anything else, a lost connection, a
// failed connect, a silence or a body the stream cannot hold ends it as
// failed (Status, CutShort, Refused, TooLarge, ...). progress tells the bytes
// received and the announced total. The stream is emptied when the job
// starts and must outlive it.
class TTransfer : public TJob {
    Q_OBJECT
public:
    TTransfer(TDownloadSTream& stream, std::string url, int expectedStatus, QObject* parent = nullptr);
    ~TTransfer() override;

signals:
    // The expected status came; total is the announced size, -1 when none.
    void headersAccepted(qint64 total);

protected:
    void Run() override;
    void Stop() override;

private:
    void Closed();

    TDownloadSTream& stream_;
    std::string url_;
    int expectedStatus_;
    std::unique_ptr<THttpClient> client_;
    TFailure refusal_;
    bool succeeded_ = false;
    qint64 total_ = -1;
};

// Stops a transfer its owner no longer waits for and forgets it (null is
// left alone). It may be the one whose signal runs now: it says nothing
// more and goes from the event loop.
void DropTransfer(TTransfer*& transfer, QObject* owner);

} // namespace orvel
