#include "net/http_client.h"

#include "base/version.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <limits>
#include <numeric>
#include <vector>

namespace orvel {

TUrlParts SplitUrl(std::string_view url)
{
    TUrlParts parts;
    constexpr std::string_view secureScheme = "https://";
    std::size_t hostStart = 7; // "http://"
    if (url.substr(0, secureScheme.size()) == secureScheme) {
        parts.secure = true;
        parts.port = 443;
        hostStart = secureScheme.size();
    }
    hostStart = std::min(hostStart, url.size());
    const std::size_t slash = url.find('/', hostStart);
    std::string_view host =
        url.substr(hostStart, slash == std::string_view::npos ? std::string_view::npos : slash - hostStart);
    // An IPv6 address is in brackets; its colons are not the port's.
    std::string_view port;
    bool hasPort = false;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) {
            host = {}; // an address whose bracket is not closed names no host
        } else {
            const std::string_view rest = host.substr(close + 1);
            hasPort = !rest.empty();
            // Anything after the address but ":port" is no port.
            port = !rest.empty() && rest.front() == ':' ? rest.substr(1) : std::string_view("x");
            host = host.substr(1, close - 1);
        }
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        hasPort = true;
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (hasPort) {
        int value = 0;
        bool valid = !port.empty() && port.size() <= 5;
        for (char c : port) {
            valid = valid && c >= '0' && c <= '9';
            // Only a short run of digits is added up, so it cannot overflow.
            if (valid)
                value = value * 10 + (c - '0');
        }
        parts.port = valid && value <= 65535 ? value : 0; // no port to connect to
    }
    parts.host = std::string(host);
    if (slash != std::string_view::npos) {
        for (char c : url.substr(slash)) {
            if (c == ' ')
                parts.path += "%20";
            else
                parts.path += c;
        }
    }
    return parts;
}

std::string TUrlParts::UrlHost() const
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

std::string TUrlParts::HostAndPort() const
{
    return UrlHost() + ":" + std::to_string(port);
}

namespace {
TNetworkLimits& Limits()
{
    static TNetworkLimits limits;
    return limits;
}
} // namespace

void SetNetworkLimits(const TNetworkLimits& limits)
{
    Limits() = limits;
}

const TNetworkLimits& NetworkLimits()
{
    return Limits();
}

QByteArray UserAgent()
{
    return QByteArrayLiteral("OrvelPlayer/") + QByteArray(ProgramVersion);
}

namespace {

// Body blocks handed on at a time.
constexpr qint64 MaxBlockBytes = 1 << 20;

// Connections kept open after an answer was read whole, so that the next
// request to the same server (an update's next page, a fetch's archive)
// skips connecting, as a browser's and curl's do. One thread's own; a
// connection the server closes, or that sends anything while idle, goes.
class TIdleConnections : public QObject {
public:
    static TIdleConnections* ForThisThread()
    {
        static QPointer<TIdleConnections> pool;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        if (!pool)
            pool = new TIdleConnections(app); // goes with the application
        return pool;
    }

    QAbstractSocket* Take(const QString& key)
    {
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if (it->key != key)
                continue;
            QAbstractSocket* socket = it->socket;
            idle_.erase(it);
            if (!socket)
                return nullptr;
            socket->disconnect(this);
            if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0) {
                Discard(socket);
                return nullptr;
            }
            return socket;
        }
        return nullptr;
    }

    void Put(const QString& key, QAbstractSocket* socket)
    {
        while (idle_.size() >= MaxIdle) {
            QAbstractSocket* oldest = idle_.front().socket;
            idle_.erase(idle_.begin());
            Discard(oldest);
        }
        socket->setParent(this);
        const auto drop = [this, socket] { Drop(socket); };
        connect(socket, &QAbstractSocket::readyRead, this, drop);
        connect(socket, &QAbstractSocket::disconnected, this, drop);
        connect(socket, &QAbstractSocket::errorOccurred, this, drop);
        idle_.push_back({key, socket, QDeadlineTimer(std::chrono::seconds(MaxIdleSeconds))});
        if (!expiry_.isActive())
            expiry_.start();
    }

private:
    static constexpr std::size_t MaxIdle = 4;
    static constexpr int MaxIdleSeconds = 30;

    explicit TIdleConnections(QObject* parent) : QObject(parent)
    {
        expiry_.setInterval(std::chrono::seconds(5));
        connect(&expiry_, &QTimer::timeout, this, [this] {
            for (std::size_t i = idle_.size(); i-- > 0;)
                if (idle_[i].until.hasExpired())
                    Drop(idle_[i].socket);
            if (idle_.empty())
                expiry_.stop();
        });
    }

    void Drop(QAbstractSocket* socket)
    {
        const auto it = std::find_if(idle_.begin(), idle_.end(), [&](const Idle& i) { return i.socket == socket; });
        if (it != idle_.end())
            idle_.erase(it);
        Discard(socket);
    }

    void Discard(QAbstractSocket* socket)
    {
        if (!socket)
            return;
        socket->disconnect(this);
        socket->setParent(nullptr);
        socket->abort();
        socket->deleteLater();
    }

    struct Idle {
        QString key;
        QPointer<QAbstractSocket> socket;
        QDeadlineTimer until;
    };
    std::vector<Idle> idle_;
    QTimer expiry_;
};

// The system's proxy settings are taken from the first request on.
void UseSystemProxies()
{
    static const bool once = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    (void)once;
}

// A host a request may name: letters, digits and the marks of names and
// addresses; nothing that could end the Host line or the request.
bool IsUsableHost(const std::string& host)
{
    if (host.empty())
        return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_' || c == ':' || c == '%';
    });
}

// The path as the link writes it, up to a fragment, which is not sent;
// bytes that cannot stand in a request line are percent-encoded.
QByteArray RequestTarget(const std::string& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray target;
    const std::string_view p = std::string_view(path).substr(0, path.find('#'));
    if (p.empty() || p.front() != '/')
        target += '/';
    for (const char c : p) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            target += '%';
            target += hex[byte >> 4];
            target += hex[byte & 15];
        } else {
            target += c;
        }
    }
    return target;
}

} // namespace

THttpClient::THttpClient() : stallTimer_(new QTimer(this)), speedTimer_(new QTimer(this))
{
    stallTimer_->setSingleShot(true);
    connect(stallTimer_, &QTimer::timeout, this, &THttpClient::StallTimerTimer);
    speedTimer_->setInterval(1000);
    connect(speedTimer_, &QTimer::timeout, this, &THttpClient::SpeedTimerTimer);
}

THttpClient::~THttpClient()
{
    if (lookupId_ >= 0)
        QHostInfo::abortHostLookup(lookupId_);
    complete_ = false; // nothing half-read goes back to the idle ones
    ReleaseSocket();
}

void THttpClient::SendRequest(const TUrlParts& target)
{
    target_ = target;
    hostAndPort_ = target.HostAndPort();
    const TNetworkLimits& limits = NetworkLimits();
    stallTimer_->start(std::chrono::seconds(limits.stallSeconds));
    if (limits.lowSpeedBytes > 0)
        speedTimer_->start();
    // A name in another script goes out in its ASCII form, as a browser
    // sends it.
    if (std::any_of(target.host.begin(), target.host.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        target_.host = QUrl::toAce(QString::fromStdString(target.host)).toStdString();
    if (!IsUsableHost(target_.host)) {
        Fail(TFailure::Of(FailureKind::HostNotFound, QString::fromStdString(target.host)));
        return;
    }

    const bool defaultPort = target.port == (target.secure ? 443 : 80);
    const QByteArray hostHeader = QByteArray::fromStdString(target_.UrlHost()) +
                                  (defaultPort ? QByteArray() : ':' + QByteArray::number(target.port));
    const QByteArray scheme = target.secure ? "https://" : "http://";
    const QByteArray path = RequestTarget(target.path);

    // The system's proxy for this URL, as a browser would choose it.
    UseSystemProxies();
    const QUrl url = QUrl::fromEncoded(scheme + hostHeader + path, QUrl::TolerantMode);
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url, QNetworkProxyQuery::UrlRequest));
    const QNetworkProxy proxy = proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
    const bool webProxy = proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy;
    if (webProxy || proxy.type() == QNetworkProxy::Socks5Proxy) {
        proxyHost_ = proxy.hostName();
        proxyPort_ = proxy.port();
        proxy_ = proxyHost_.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(proxyHost_).arg(proxyPort_)
                                                       : QStringLiteral("%1:%2").arg(proxyHost_).arg(proxyPort_);
        proxyType_ = proxy.type();
        proxyUser_ = proxy.user();
        proxyPassword_ = proxy.password();
        // A web proxy is sent plain http requests as they are; https, and
        // every request through SOCKS, go through a tunnel the socket opens.
        socketProxy_ = !webProxy || target.secure;
    }

    const bool plainThroughProxy = !proxy_.isEmpty() && !socketProxy_;
    request_ = "GET " + (plainThroughProxy ? scheme + hostHeader + path : path) + " HTTP/1.1\r\nHost: " + hostHeader +
               "\r\nUser-Agent: " + UserAgent() + "\r\n";
    if (plainThroughProxy && !proxyUser_.isEmpty())
        request_ += "Proxy-Authorization: Basic " +
                    (proxyUser_ + QLatin1Char(':') + proxyPassword_).toUtf8().toBase64() + "\r\n";
    request_ += "\r\n";
    connectionKey_ = QString::fromLatin1(scheme + hostHeader) + QLatin1Char(' ') + proxy_;
    Open();
}

void THttpClient::Open()
{
    connected_ = false;
    reused_ = false;
    // A connection left open by an earlier answer carries this request at
    // once; only the first try may take one.
    TIdleConnections* idle = triedIdle_ ? nullptr : TIdleConnections::ForThisThread();
    triedIdle_ = true;
    if (idle) {
        if (QAbstractSocket* socket = idle->Take(connectionKey_)) {
            reused_ = true;
            socket->setParent(this);
            socket_ = socket;
            connect(socket, &QAbstractSocket::readyRead, this, &THttpClient::SocketReadyRead);
            connect(socket, &QAbstractSocket::disconnected, this, &THttpClient::SocketEnded);
            connect(socket, &QAbstractSocket::errorOccurred, this, &THttpClient::SocketEnded);
            SocketConnected();
            return;
        }
    }
    // Through a web proxy its name is looked up by the socket; a site's
    // name first, so that a slow lookup says so.
    const QHostAddress address(QString::fromStdString(target_.host));
    if (!proxy_.isEmpty() || !address.isNull()) {
        addresses_ = {address};
        ConnectTo(0);
        return;
    }
    lookingUp_ = true;
    lookupId_ = QHostInfo::lookupHost(QString::fromStdString(target_.host), this, [this](const QHostInfo& info) {
        lookingUp_ = false;
        lookupId_ = -1;
        if (closed_)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            Fail(TFailure::Of(FailureKind::HostNotFound, QString::fromStdString(target_.host)));
            return;
        }
        addresses_ = info.addresses();
        ConnectTo(0);
    });
}

void THttpClient::ConnectTo(int addressIndex)
{
    ReleaseSocket();
    QAbstractSocket* socket = nullptr;
    QSslSocket* secure = nullptr;
    if (target_.secure) {
        secure = new QSslSocket(this);
        socket = secure;
        connect(secure, &QSslSocket::encrypted, this, &THttpClient::SocketConnected);
        connect(secure, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            Fail(TFailure::Of(FailureKind::NetworkError, QString::fromStdString(hostAndPort_),
                              errors.isEmpty() ? QStringLiteral("the TLS connection failed")
                                               : errors.first().errorString()));
        });
    } else {
        socket = new QTcpSocket(this);
        connect(socket, &QAbstractSocket::connected, this, &THttpClient::SocketConnected);
    }
    socket_ = socket;
    connect(socket, &QAbstractSocket::readyRead, this, &THttpClient::SocketReadyRead);
    connect(socket, &QAbstractSocket::disconnected, this, &THttpClient::SocketEnded);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, addressIndex, socket] {
        if (socket != socket_)
            return;
        // Another address of the name may answer where this one did not.
        const QAbstractSocket::SocketError error = socket->error();
        if (!connected_ && addressIndex + 1 < addresses_.size() &&
            (error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::NetworkError ||
             error == QAbstractSocket::SocketTimeoutError)) {
            ConnectTo(addressIndex + 1);
            return;
        }
        SocketEnded();
    });

    const quint16 port = static_cast<quint16>(target_.port);
    const QString host = QString::fromStdString(target_.host);
    if (socketProxy_) {
        socket->setProxy(QNetworkProxy(static_cast<QNetworkProxy::ProxyType>(proxyType_), proxyHost_, proxyPort_,
                                       proxyUser_, proxyPassword_));
        if (secure)
            secure->connectToHostEncrypted(host, port);
        else
            socket->connectToHost(host, port);
        return;
    }
    socket->setProxy(QNetworkProxy::NoProxy);
    if (!proxy_.isEmpty()) {
        socket->connectToHost(proxyHost_, proxyPort_);
        return;
    }
    const QHostAddress& address = addresses_[addressIndex];
    if (secure)
        secure->connectToHostEncrypted(address.toString(), port, host);
    else
        socket->connectToHost(address, port);
}

void THttpClient::SocketConnected()
{
    if (closed_ || !socket_)
        return;
    connected_ = true;
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_->write(request_);
    // Sent now, not when the event loop next turns: the caller goes on to
    // work (an update parses the page before) while the server answers.
    socket_->flush();
}

void THttpClient::SocketReadyRead()
{
    if (closed_ || !socket_)
        return;
    const QByteArray chunk = socket_->readAll();
    if (chunk.isEmpty())
        return;
    bytesRead_ += chunk.size();
    stallTimer_->start(); // any sign of life restarts the wait for the next one
    reader_.Append(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
    Read();
}

void THttpClient::Read()
{
    while (!closed_) {
        switch (reader_.Next()) {
        case THttpReader::Event::NeedMore: return;
        case THttpReader::Event::Malformed:
            Fail(TFailure::Of(FailureKind::NotHttp, QString::fromStdString(hostAndPort_)));
            return;
        case THttpReader::Event::Headers:
            status_ = reader_.Status();
            statusText_ = QString::fromLatin1(reader_.ReasonPhrase());
            stallTimer_->start();
            Dispatch([this] {
                if (OnHeadersProcessed)
                    OnHeadersProcessed();
            });
            break;
        case THttpReader::Event::Body: {
            const std::string_view block = reader_.Block();
            Deliver(block.data(), static_cast<qint64>(block.size()));
            break;
        }
        case THttpReader::Event::Complete:
            complete_ = true;
            reusable_ = reader_.Reusable();
            Dispatch([this] {
                if (OnBodyComplete)
                    OnBodyComplete();
            });
            if (!closed_)
                CloseConnection();
            return;
        }
    }
}

void THttpClient::Deliver(const char* data, qint64 size)
{
    while (!closed_ && size > 0) {
        const qint64 n = std::min(size, MaxBlockBytes);
        Dispatch([&] {
            if (OnBodyBlock)
                OnBodyBlock(data, static_cast<int>(n));
        });
        data += n;
        size -= n;
    }
}

void THttpClient::SocketEnded()
{
    if (closed_ || !socket_)
        return;
    // What came before the end is read first; a body that runs until the
    // end is then whole.
    if (socket_->bytesAvailable() > 0)
        SocketReadyRead();
    if (closed_ || !socket_)
        return;
    reader_.EndOfInput();
    Read();
    if (closed_ || !socket_)
        return;
    const QAbstractSocket::SocketError error = socket_->error();
    // An idle connection the server closed as it was taken: once more, on
    // a new one.
    if (reused_ && !reader_.Started()) {
        ReleaseSocket();
        reader_ = THttpReader();
        Open();
        return;
    }
    const QString server = QString::fromStdString(hostAndPort_);
    // What the way to the proxy meets is the proxy's doing.
    if (!proxy_.isEmpty() && !reader_.HeadersDone()) {
        const bool direct = !socketProxy_; // the socket speaks to the proxy as to a server
        switch (error) {
        case QAbstractSocket::ProxyConnectionRefusedError:
            Fail(TFailure::Of(FailureKind::ProxyRefused, proxy_));
            return;
        case QAbstractSocket::ProxyNotFoundError: Fail(TFailure::Of(FailureKind::ProxyNotFound, proxyHost_)); return;
        case QAbstractSocket::ProxyConnectionClosedError: Fail(TFailure::Of(FailureKind::ProxyClosed, proxy_)); return;
        case QAbstractSocket::ProxyConnectionTimeoutError:
        case QAbstractSocket::ProxyAuthenticationRequiredError:
        case QAbstractSocket::ProxyProtocolError:
            Fail(TFailure::Of(FailureKind::ProxyError, proxy_, socket_->errorString()));
            return;
        case QAbstractSocket::ConnectionRefusedError:
            if (direct) {
                Fail(TFailure::Of(FailureKind::ProxyRefused, proxy_));
                return;
            }
            break;
        case QAbstractSocket::HostNotFoundError:
            if (direct) {
                Fail(TFailure::Of(FailureKind::ProxyNotFound, proxyHost_));
                return;
            }
            break;
        default:
            if (direct && connected_) {
                Fail(TFailure::Of(FailureKind::ProxyClosed, proxy_));
                return;
            }
            break;
        }
    }
    if (reader_.HeadersDone())
        Fail(TFailure::Of(FailureKind::CutShort, {}, {}, reader_.BodyBytes(), ContentLength()));
    else if (error == QAbstractSocket::HostNotFoundError)
        Fail(TFailure::Of(FailureKind::HostNotFound, QString::fromStdString(target_.host)));
    else if (error == QAbstractSocket::ConnectionRefusedError)
        Fail(TFailure::Of(FailureKind::Refused, server));
    else if (connected_)
        Fail(TFailure::Of(FailureKind::ClosedAtOnce, server));
    else
        Fail(TFailure::Of(FailureKind::NetworkError, server, socket_->errorString()));
}

void THttpClient::StallTimerTimer()
{
    const int seconds = NetworkLimits().stallSeconds;
    if (lookingUp_)
        Fail(TFailure::Of(FailureKind::SlowLookup, QString::fromStdString(target_.host), {}, seconds));
    else
        Fail(TFailure::Of(reader_.HeadersDone() ? FailureKind::Stalled : FailureKind::Silent, {}, {}, seconds));
}

void THttpClient::SpeedTimerTimer()
{
    // curl's low-speed rule: less than the bytes asked for in the last
    // seconds asked for ends the transfer, however steadily they drip.
    const TNetworkLimits& limits = NetworkLimits();
    perSecond_.push_back(bytesRead_ - readAtTick_);
    readAtTick_ = bytesRead_;
    if (perSecond_.size() > static_cast<std::size_t>(limits.lowSpeedSeconds))
        perSecond_.pop_front();
    if (perSecond_.size() < static_cast<std::size_t>(limits.lowSpeedSeconds))
        return;
    const qint64 inWindow = std::accumulate(perSecond_.begin(), perSecond_.end(), qint64{0});
    if (inWindow < limits.lowSpeedBytes)
        Fail(TFailure::Of(FailureKind::TooSlow, {}, {}, inWindow, limits.lowSpeedSeconds));
}

TFailure THttpClient::StatusFailure(const QString& url) const
{
    // A proxy's own answer about the request (it may not pass it on, or
    // cannot reach the site) carries no Via header: one passed on from the
    // site does, as the protocol asks of every proxy.
    const bool proxysOwn = !proxy_.isEmpty() && !socketProxy_ && !reader_.HasHeader("Via") &&
                           (status_ == 403 || status_ == 407 || (status_ >= 502 && status_ <= 504));
    if (proxysOwn)
        return TFailure::Of(FailureKind::ProxyStatus, proxy_, statusText_, status_);
    TFailure failure = TFailure::Of(FailureKind::Status, url, statusText_, status_);
    if (status_ >= 300 && status_ < 400)
        failure.target = QString::fromUtf8(reader_.Header("Location"));
    return failure;
}

void THttpClient::Fail(const TFailure& failure)
{
    if (closed_)
        return;
    if (!failure_.Failed())
        failure_ = failure;
    CloseConnection();
}

template <typename F>
void THttpClient::Dispatch(F&& f)
{
    ++handlerDepth_;
    try {
        f();
    } catch (const std::exception& e) {
        KeepError(QString::fromUtf8(e.what()));
        closePending_ = true;
    } catch (...) {
        KeepError(QStringLiteral("Unexpected error"));
        closePending_ = true;
    }
    --handlerDepth_;
    if (handlerDepth_ == 0 && closePending_) {
        closePending_ = false;
        CloseConnection();
    }
}

qint64 THttpClient::ContentLength() const
{
    return reader_.ContentLength();
}

void THttpClient::ReleaseSocket()
{
    if (!socket_)
        return;
    QAbstractSocket* socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    // A connection whose answer was read whole, and nothing more, serves
    // the next request to the same server.
    TIdleConnections* idle = TIdleConnections::ForThisThread();
    if (idle && complete_ && reusable_ && !failure_.Failed() && socket->state() == QAbstractSocket::ConnectedState &&
        socket->bytesAvailable() == 0) {
        idle->Put(connectionKey_, socket);
        return;
    }
    // abort() ends it at once, without waiting to send what is queued. It
    // goes from the event loop, not with this client: the client may go
    // inside one of the socket's own signals (a connection handed on from
    // one request to the next is read by the first when the second ends).
    socket->setParent(nullptr);
    socket->abort();
    socket->deleteLater();
}

void THttpClient::CloseConnection()
{
    if (closed_)
        return;
    if (handlerDepth_ > 0) {
        closePending_ = true; // right after the running handler returns
        return;
    }
    closed_ = true;
    stallTimer_->stop();
    speedTimer_->stop();
    if (lookupId_ >= 0) {
        QHostInfo::abortHostLookup(lookupId_);
        lookupId_ = -1;
    }
    ReleaseSocket();
    Closed();
}

void THttpClient::Closed()
{
    ++handlerDepth_;
    try {
        if (OnConnectionClosed)
            OnConnectionClosed();
    } catch (const std::exception& e) {
        KeepError(QString::fromUtf8(e.what()));
    } catch (...) {
        KeepError(QStringLiteral("Unexpected error"));
    }
    --handlerDepth_;
}

void THttpClient::KeepError(const QString& message)
{
    // The program's own error wins over whatever the network said.
    if (failure_.kind != FailureKind::Error)
        failure_ = TFailure::Of(FailureKind::Error, {}, message);
}

} // namespace orvel
