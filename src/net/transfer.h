#pragma once

#include "base/job.h"
#include "net/system_proxy.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

namespace orvel {

class TDownloadSTream;
class TCurlMulti;
struct TTlsEnd;

// How long a request may go without an answer. A request that receives no
// byte for stallSeconds, connecting included, fails (Silent, Stalled, or
// SlowLookup while its host's name is looked up). curl's low-speed rule:
// one whose answer comes at less than lowSpeedBytes a second for
// lowSpeedSeconds in a row fails too (TooSlow); 0 bytes: no such rule. Set
// once at start from the settings, each within the bounds the settings
// allow.
struct TNetworkLimits {
    int stallSeconds = 30;
    int lowSpeedBytes = 1024;
    int lowSpeedSeconds = 60;
};
void SetNetworkLimits(const TNetworkLimits& limits);
const TNetworkLimits& NetworkLimits();

// Certificates trusted besides the system's, a PEM file (a test's own
// site); empty for the system's alone.
void SetExtraTrustedCertificates(const std::string& pemFile);

// What requests say they come from: "OrvelPlayer/<version>".
QByteArray UserAgent();

// One HTTP/1.1 GET whose answer's body is received into a stream: a job,
// made by libcurl on the running event loop. The request is the path as
// the link writes it (bytes a request line cannot hold percent-encoded, a
// fragment not sent) with Host and User-Agent and nothing else; redirects
// are not followed, only http and https are spoken, https against the
// system's certificates. The system's proxy of every kind curl speaks is
// used, the next one when a proxy cannot be reached, with authentication
// by challenge. Only a response with expectedStatus is read; anything
// else, a cut answer of any framing, a coding that cannot be read, a
// failed connect, a silence or a body the stream cannot hold ends it as
// failed, with the reason (Status, CutShort, BadAnswer, Refused, TooLarge,
// ...). progress tells the bytes received and the announced total. The
// stream is emptied when the job starts and must outlive it.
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
    struct TCall;
    static std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count, void* call);
    static std::size_t BodyCallback(char* data, std::size_t size, std::size_t count, void* call);
    bool Header(std::string_view line);
    bool Body(const char* data, std::size_t size);
    // The response whose head just ended, judged: false refuses it.
    bool HeadEnded();
    void Request();
    void Done(CURLcode result);
    void StallTimerTimer();
    // What a result of curl's means, said in the user's words.
    TFailure FailureOf(CURLcode result) const;
    std::string HostAndPort() const;
    void FreeEasy();

    TDownloadSTream& stream_;
    std::string url_;
    int expectedStatus_;
    QPointer<TCurlMulti> multi_;
    CURL* easy_ = nullptr;
    std::unique_ptr<TCall> call_;
    curl_slist* headers_ = nullptr;
    std::vector<char> errorBuffer_;
    std::vector<TProxyRoute> proxies_;
    std::size_t proxy_ = 0;
    QTimer stallTimer_;

    // What this side refused, or the program's own error, while curl ran.
    TFailure refusal_;
    // A redirect where another status was expected, read to its end.
    TFailure redirect_;
    // The head being read: its size and what its framing says.
    std::size_t headBytes_ = 0;
    std::vector<std::string> lengths_;
    std::vector<std::string> codings_;
    int proxyChallenges_ = 0;
    bool headersDone_ = false;
    bool closeFramed_ = false;
    // Whether the secure connection the answer came on ended with TLS's
    // closing word.
    std::shared_ptr<TTlsEnd> tlsEnd_;
    bool received_ = false;
    qint64 bodyBytes_ = 0;
    qint64 total_ = -1;
};

} // namespace orvel
