#pragma once

#include "base/failure.h"
#include "net/http_reader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include <deque>

#include <functional>
#include <string>
#include <string_view>

class QAbstractSocket;
class QNetworkProxy;
class QTimer;

namespace orvel {

// Host, port and request target of a URL, split the way the site's links
// are written: "https://" means port 443, anything else port 80 unless the
// host names one; blanks in the path become "%20". An IPv6 address is
// written in brackets ("http://[::1]:8642/"); host holds it without them.
struct TUrlParts {
    std::string host;
    int port = 80;
    std::string path;
    bool secure = false;
    // "host:port", an IPv6 address in brackets, as the user's words name a
    // server.
    std::string HostAndPort() const;
    // The host as a URL writes it.
    std::string UrlHost() const;
};
TUrlParts SplitUrl(std::string_view url);

// How long a request may go without an answer. A request that receives no
// byte for stallSeconds, connecting included, fails (Silent, Stalled, or
// SlowLookup while its host's name is looked up); one that receives less
// than lowSpeedBytes in lowSpeedSeconds fails too (TooSlow), as curl's
// low-speed rule has it (0 bytes: no such rule). Set once at start from the
// settings, each within the bounds the settings allow.
struct TNetworkLimits {
    int stallSeconds = 30;
    int lowSpeedBytes = 1024;
    int lowSpeedSeconds = 60;
};
void SetNetworkLimits(const TNetworkLimits& limits);
const TNetworkLimits& NetworkLimits();

// What requests say they come from: "OrvelPlayer/<version>".
QByteArray UserAgent();

// One HTTP/1.1 GET over a socket of its own, told through four
// notifications that run on the calling thread while events are processed:
// headers processed (status known), body block, body complete, and
// connection closed, which always comes last and exactly once, also when no
// connection could be opened at all. The request is the path as the link
// writes it with a Host header and the program's name, nothing else;
// redirects are never followed. A connection whose answer was read whole
// is kept for the next request to the same server, as a browser keeps it.
// An error raised by a handler closes the connection and is kept for the
// caller (Failure() says Error) instead of unwinding through the network
// code. The system's proxy (the environment's and the desktop's) is taken
// as a browser takes it, and blamed for what it does itself. A name is
// looked up before the connection is made, so that a slow lookup is told
// apart from a silent site.
class THttpClient : public QObject {
    Q_OBJECT
public:
    THttpClient();
    ~THttpClient() override;

    std::function<void()> OnHeadersProcessed;
    // Returns the number of bytes consumed.
    std::function<int(const char* data, int size)> OnBodyBlock;
    std::function<void()> OnBodyComplete;
    std::function<void()> OnConnectionClosed;

    void SendRequest(const TUrlParts& target);
    // The response status, 0 before the headers arrive, and its words.
    int Status() const { return status_; }
    QString StatusText() const { return statusText_; }
    // Why a status other than expected came, in plain words: the site's
    // answer for url (a redirect with its target), or the proxy's own.
    TFailure StatusFailure(const QString& url) const;
    // Why the connection ended before the body was complete (HostNotFound,
    // Refused, CutShort, Silent, ...; Error when a handler raised one); None
    // when it was complete or closed by a handler.
    const TFailure& Failure() const { return failure_; }
    // The body size the server announced, -1 when it did not.
    qint64 ContentLength() const;
    // Ends the connection. Called from a handler, the connection-closed
    // notification follows as soon as that handler returns.
    void CloseConnection();
    // A notification handler runs now: the client must outlive it.
    bool InHandler() const { return handlerDepth_ > 0; }

private:
    void Open();
    void ConnectTo(int addressIndex);
    void SocketConnected();
    void SocketReadyRead();
    void SocketEnded();
    // Hands on what the answer's bytes so far give.
    void Read();
    void Deliver(const char* data, qint64 size);
    template <typename F>
    void Dispatch(F&& f);
    void Closed();
    void ReleaseSocket();

    // Ends the connection as failed, saying why.
    void Fail(const TFailure& failure);
    // Keeps an error a handler raised as the connection's failure.
    void KeepError(const QString& message);
    void StallTimerTimer();
    void SpeedTimerTimer();

    TUrlParts target_;
    std::string hostAndPort_;
    // The request, written once the connection is open.
    QByteArray request_;
    // Which idle connection may carry it: scheme, server, proxy.
    QString connectionKey_;
    // The proxy the request goes through, "host:port"; empty for none.
    QString proxy_;
    QString proxyHost_;
    quint16 proxyPort_ = 0;
    // A proxy the socket speaks to itself (SOCKS, or a tunnel for https);
    // a plain http request through a web proxy is sent to it as it is.
    bool socketProxy_ = false;
    int proxyType_ = 0;
    QString proxyUser_, proxyPassword_;

    QPointer<QAbstractSocket> socket_;
    // Taken from the idle connections: one that the server closed meanwhile
    // is replaced once by a new one.
    bool reused_ = false;
    bool triedIdle_ = false;
    QList<QHostAddress> addresses_;
    QTimer* stallTimer_ = nullptr;
    QTimer* speedTimer_ = nullptr;
    // Bytes received in each of the last seconds, oldest first.
    std::deque<qint64> perSecond_;
    qint64 bytesRead_ = 0;
    qint64 readAtTick_ = 0;
    bool lookingUp_ = false;
    int lookupId_ = -1;

    THttpReader reader_;
    bool connected_ = false;
    // The answer was read whole, and the server keeps the connection.
    bool complete_ = false;
    bool reusable_ = false;

    int status_ = 0;
    QString statusText_;
    TFailure failure_;
    bool closed_ = false;
    int handlerDepth_ = 0;
    bool closePending_ = false;
};

} // namespace orvel
