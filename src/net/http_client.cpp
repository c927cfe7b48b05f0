#include "net/http_client.h"

#include "base/version.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <numeric>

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

QNetworkAccessManager& NetworkManager()
{
    static QNetworkAccessManager* manager = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return new QNetworkAccessManager; // lives as long as the program
    }();
    return *manager;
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
    ReleaseReply();
}

void THttpClient::ReleaseReply()
{
    if (!reply_)
        return;
    reply_->disconnect(this);
    // Deleting the reply stops its request and drops whatever Qt still has
    // queued for it. abort() would stop it too, but Qt then reports a second
    // error for a reply whose own error (an HTTP error status, a lost
    // connection) is already on its way.
    reply_->deleteLater();
    reply_ = nullptr;
}

void THttpClient::SendRequest(const TUrlParts& target)
{
    // The site's links are already percent-encoded; anything else a link
    // holds is encoded here rather than sent raw.
    QByteArray encoded = target.secure ? "https://" : "http://";
    encoded += QByteArray::fromStdString(target.UrlHost());
    // The scheme's own port is left out, so that the Host header names the
    // host alone, as a browser sends it.
    if (target.port != (target.secure ? 443 : 80))
        encoded += ':' + QByteArray::number(target.port);
    encoded += target.path.empty() ? QByteArray("/") : QByteArray::fromStdString(target.path);
    host_ = target.UrlHost();
    hostAndPort_ = target.HostAndPort();
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::TolerantMode);
    NetworkManager(); // the system's proxy settings are taken from here on

    const TNetworkLimits& limits = NetworkLimits();
    stallTimer_->start(std::chrono::seconds(limits.stallSeconds));
    if (limits.lowSpeedBytes > 0)
        speedTimer_->start();

    // The system's proxy for this URL, as Qt will choose it.
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url, QNetworkProxyQuery::UrlRequest));
    if (!proxies.isEmpty() && proxies.first().type() != QNetworkProxy::NoProxy &&
        proxies.first().type() != QNetworkProxy::DefaultProxy) {
        const QNetworkProxy& proxy = proxies.first();
        proxy_ = proxy.hostName().contains(QLatin1Char(':'))
                     ? QStringLiteral("[%1]:%2").arg(proxy.hostName()).arg(proxy.port())
                     : QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
    }
    // A name is looked up first, unless the proxy looks it up or it is an
    // address: a lookup that hangs then says so.
    if (proxy_.isEmpty() && QHostAddress(QString::fromStdString(target.host)).isNull()) {
        lookingUp_ = true;
        lookupId_ =
            QHostInfo::lookupHost(QString::fromStdString(target.host), this, [this, url](const QHostInfo& info) {
                lookingUp_ = false;
                lookupId_ = -1;
                if (closed_)
                    return;
                if (info.error() != QHostInfo::NoError)
                    Fail(TFailure::Of(FailureKind::HostNotFound, QString::fromStdString(host_)));
                else
                    Connect(url);
            });
        return;
    }
    Connect(url);
}

void THttpClient::Connect(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The program sends no cookie of its own, and keeps none the site sets.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QNetworkReply* reply = NetworkManager().get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &THttpClient::ReplyMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &THttpClient::ReplyReadyRead);
    connect(reply, &QNetworkReply::finished, this, &THttpClient::ReplyFinished);
    // Any sign of life restarts the wait for the next one.
    connect(reply, &QNetworkReply::downloadProgress, stallTimer_, qOverload<>(&QTimer::start));
}

void THttpClient::StallTimerTimer()
{
    const int seconds = NetworkLimits().stallSeconds;
    if (lookingUp_)
        Fail(TFailure::Of(FailureKind::SlowLookup, QString::fromStdString(host_), {}, seconds));
    else
        Fail(TFailure::Of(headersDelivered_ ? FailureKind::Stalled : FailureKind::Silent, {}, {}, seconds));
}

void THttpClient::SpeedTimerTimer()
{
    // curl's low-speed rule: less than the bytes asked for in the last
    // seconds asked for ends the transfer, however steadily they drip.
    const TNetworkLimits& limits = NetworkLimits();
    perSecond_.push_back(received_ - receivedAtTick_);
    receivedAtTick_ = received_;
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
    const bool proxysOwn = !proxy_.isEmpty() && reply_ && !reply_->hasRawHeader("Via") &&
                           (status_ == 403 || status_ == 407 || (status_ >= 502 && status_ <= 504));
    if (proxysOwn)
        return TFailure::Of(FailureKind::ProxyStatus, proxy_, statusText_, status_);
    TFailure failure = TFailure::Of(FailureKind::Status, url, statusText_, status_);
    if (reply_ && status_ >= 300 && status_ < 400)
        failure.target = QString::fromUtf8(reply_->rawHeader("Location"));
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

void THttpClient::ReplyMetaDataChanged()
{
    if (closed_ || headersDelivered_ || !reply_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    headersDelivered_ = true;
    status_ = status.toInt();
    statusText_ = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    stallTimer_->start();
    Dispatch([this] {
        if (OnHeadersProcessed)
            OnHeadersProcessed();
    });
}

void THttpClient::DeliverBody()
{
    // No body byte before the status is known.
    while (!closed_ && headersDelivered_ && reply_ && reply_->bytesAvailable() > 0) {
        // Only what is there: a read of a fixed large size allocates that
        // size, which costs more than the whole page it returns.
        const QByteArray block = reply_->read(std::min<qint64>(reply_->bytesAvailable(), 1 << 20));
        received_ += block.size();
        Dispatch([&] {
            if (OnBodyBlock)
                OnBodyBlock(block.constData(), static_cast<int>(block.size()));
        });
    }
}

void THttpClient::ReplyReadyRead()
{
    if (closed_ || !headersDelivered_)
        return;
    DeliverBody();
}

void THttpClient::ReplyFinished()
{
    if (closed_)
        return;
    if (!headersDelivered_)
        ReplyMetaDataChanged();
    DeliverBody();
    if (closed_)
        return;
    // Complete only when the whole body arrived: an HTTP error status is a
    // complete answer too, a lost connection or a failed connect is not.
    const QNetworkReply::NetworkError error = reply_->error();
    const bool httpStatusError =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    const bool complete = headersDelivered_ && (error == QNetworkReply::NoError || httpStatusError) && BodyIsWhole();
    if (complete) {
        Dispatch([this] {
            if (OnBodyComplete)
                OnBodyComplete();
        });
        if (!closed_)
            CloseConnection();
        return;
    }
    const QString hostAndPort = QString::fromStdString(hostAndPort_);
    // Through a proxy, the connection that failed is the proxy's: Qt says
    // so for some errors, and for others names what the socket met.
    if (!proxy_.isEmpty() && !headersDelivered_) {
        const QString proxyHost = proxy_.left(proxy_.lastIndexOf(QLatin1Char(':')));
        switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::ProxyConnectionRefusedError: Fail(TFailure::Of(FailureKind::ProxyRefused, proxy_)); return;
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ProxyNotFoundError: Fail(TFailure::Of(FailureKind::ProxyNotFound, proxyHost)); return;
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProxyConnectionClosedError: Fail(TFailure::Of(FailureKind::ProxyClosed, proxy_)); return;
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
        case QNetworkReply::UnknownProxyError:
            Fail(TFailure::Of(FailureKind::ProxyError, proxy_, reply_->errorString()));
            return;
        default: break;
        }
    }
    if (headersDelivered_)
        Fail(TFailure::Of(FailureKind::CutShort, {}, {}, received_, ContentLength()));
    else if (error == QNetworkReply::HostNotFoundError)
        Fail(TFailure::Of(FailureKind::HostNotFound, QString::fromStdString(host_)));
    else if (error == QNetworkReply::ConnectionRefusedError)
        Fail(TFailure::Of(FailureKind::Refused, hostAndPort));
    else if (error == QNetworkReply::RemoteHostClosedError)
        Fail(TFailure::Of(FailureKind::ClosedAtOnce, hostAndPort));
    else if (error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError)
        Fail(TFailure::Of(FailureKind::NotHttp, hostAndPort));
    else
        Fail(TFailure::Of(FailureKind::NetworkError, hostAndPort, reply_->errorString()));
}

bool THttpClient::BodyIsWhole() const
{
    // Qt may report a body cut short by a closed connection as finished
    // without an error (seen on 302 answers), so the announced length is
    // checked here. A decoded body has another length than announced.
    const qint64 announced = ContentLength();
    const QByteArray encoding = reply_->rawHeader("Content-Encoding").trimmed().toLower();
    if (announced < 0 || (!encoding.isEmpty() && encoding != "identity"))
        return true;
    return received_ == announced;
}

qint64 THttpClient::ContentLength() const
{
    if (!reply_)
        return -1;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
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
    ReleaseReply();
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
