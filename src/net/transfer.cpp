#include "net/transfer.h"

#include "base/ascii.h"
#include "base/version.h"
#include "net/curl_multi.h"
#include "net/download_stream.h"
#include "net/status_words.h"
#include "net/url.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QHostAddress>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>

namespace orvel {

// Whether a secure connection's peer said its closing word (TLS's
// close_notify): without it, an answer that runs until the connection's
// end may have been cut on the way. curl takes such an end for a whole
// answer, so the word is watched for on each connection's TLS session.
struct TTlsEnd {
    std::atomic<bool> closed{false};
};

namespace {

// Reserved before every request: typical pages and archives then arrive
// without a reallocation.
constexpr std::int32_t ReservedBytes = 2097152;
// What curl hands on at a time: an archive arrives in few blocks.
constexpr long ReceiveBufferBytes = 256 * 1024;
// A head larger than this is no web server's; curl alone would read on.
constexpr std::size_t MaxHeadBytes = 64 * 1024;

TNetworkLimits& Limits()
{
    static TNetworkLimits limits;
    return limits;
}

std::string& ExtraCertificates()
{
    static std::string file;
    return file;
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The value of a header line named name ("Content-Length"), or nothing.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name)
{
    if (line.size() <= name.size() || line[name.size()] != ':' || !EqualsNoCase(line.substr(0, name.size()), name))
        return std::nullopt;
    return Trimmed(line.substr(name.size() + 1));
}

bool IsDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The transfer codings curl decodes besides chunked.
bool CurlDecodes(std::string_view coding)
{
    if (coding == "gzip" || coding == "x-gzip" || coding == "deflate")
        return true;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return (coding == "br" && (info->features & CURL_VERSION_BROTLI)) ||
           (coding == "zstd" && (info->features & CURL_VERSION_ZSTD));
}

// What a framing that curl would read on in spite of it says, or empty:
// lengths that are not one number, codings that cannot be decoded or end
// in anything but chunked.
QString FramingProblem(const std::vector<std::string>& lengths, const std::vector<std::string>& codings)
{
    for (const std::string& length : lengths) {
        if (!IsDigits(length))
            return TTransfer::tr("its length %1 is not a number").arg(QString::fromLatin1(length));
        if (length != lengths.front())
            return TTransfer::tr("it gives two different lengths");
    }
    for (std::size_t i = 0; i < codings.size(); ++i) {
        const bool last = i + 1 == codings.size();
        if (codings[i] == "chunked" ? !last : !CurlDecodes(codings[i]))
            return TTransfer::tr("it uses the transfer coding %1").arg(QString::fromLatin1(codings[i]));
    }
    return {};
}

QString CertificateProblem(long verifyResult)
{
    // curl checks the host name itself: the chain was good, the name not.
    if (verifyResult == X509_V_OK)
        return TTransfer::tr("The certificate does not name this host");
    return TTransfer::tr("The certificate is not trusted: %1")
        .arg(QString::fromUtf8(X509_verify_cert_error_string(verifyResult)));
}

void ForgetTlsEnd(void*, void* held, CRYPTO_EX_DATA*, int, long, void*)
{
    delete static_cast<std::shared_ptr<TTlsEnd>*>(held);
}

int TlsEndIndex()
{
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &ForgetTlsEnd);
    return index;
}

void WatchTlsEnd(const SSL* session, int where, int alert)
{
    auto* ssl = const_cast<SSL*>(session);
    if ((where & SSL_CB_HANDSHAKE_START) && !SSL_get_ex_data(ssl, TlsEndIndex()))
        SSL_set_ex_data(ssl, TlsEndIndex(), new std::shared_ptr<TTlsEnd>(std::make_shared<TTlsEnd>()));
    if ((where & SSL_CB_READ_ALERT) == SSL_CB_READ_ALERT && (alert & 0xff) == SSL_AD_CLOSE_NOTIFY) {
        if (auto* end = static_cast<std::shared_ptr<TTlsEnd>*>(SSL_get_ex_data(ssl, TlsEndIndex())))
            (*end)->closed = true;
    }
}

CURLcode WatchTlsEnds(CURL*, void* context, void*)
{
    SSL_CTX_set_info_callback(static_cast<SSL_CTX*>(context), &WatchTlsEnd);
    return CURLE_OK;
}

bool IsAddress(const std::string& host)
{
    return !QHostAddress(QString::fromStdString(host)).isNull();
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

void SetExtraTrustedCertificates(const std::string& pemFile)
{
    ExtraCertificates() = pemFile;
}

QByteArray UserAgent()
{
    return QByteArrayLiteral("OrvelPlayer/") + QByteArray(ProgramVersion);
}

// What curl's callbacks reach the transfer through; the transfer lets go
// of it when it stops, so a callback curl still makes finds no one.
struct TTransfer::TCall {
    TTransfer* transfer;
};

TTransfer::TTransfer(TDownloadSTream& stream, std::string url, int expectedStatus, QObject* parent)
    : TJob(parent), stream_(stream), url_(std::move(url)), expectedStatus_(expectedStatus),
      errorBuffer_(CURL_ERROR_SIZE, '\0')
{
    stallTimer_.setSingleShot(true);
    connect(&stallTimer_, &QTimer::timeout, this, &TTransfer::StallTimerTimer);
}

TTransfer::~TTransfer()
{
    Stop();
    curl_slist_free_all(headers_);
}

void TTransfer::Stop()
{
    stallTimer_.stop();
    FreeEasy();
}

void TTransfer::FreeEasy()
{
    if (!easy_)
        return;
    // curl may still hold the call until it returns from a callback: the
    // call goes with the easy handle, and finds no transfer meanwhile.
    call_->transfer = nullptr;
    TCall* call = call_.release();
    const auto forget = [call] { delete call; };
    if (multi_) {
        multi_->Remove(easy_, forget);
    } else {
        curl_easy_cleanup(easy_);
        forget();
    }
    easy_ = nullptr;
}

void TTransfer::Run()
{
    // The block is kept from one request to the next (SetCapacity leaves a
    // block of that size alone): releasing and mapping it again for every
    // listing page cost more than the rest of our side of its transfer.
    stream_.Empty();
    stream_.SetCapacity(ReservedBytes);
    const std::string scheme = UrlScheme(url_);
    if (scheme != "http" && scheme != "https") {
        Finish(TFailure::Of(FailureKind::BadAddress, QString::fromStdString(url_)));
        return;
    }
    proxies_ = SystemProxiesFor(url_);
    proxy_ = 0;
    Request();
}

void TTransfer::Request()
{
    FreeEasy();
    stream_.Empty();
    refusal_ = {};
    redirect_ = {};
    headBytes_ = 0;
    lengths_.clear();
    codings_.clear();
    proxyChallenges_ = 0;
    headersDone_ = false;
    closeFramed_ = false;
    tlsEnd_.reset();
    received_ = false;
    bodyBytes_ = 0;
    total_ = -1;
    std::fill(errorBuffer_.begin(), errorBuffer_.end(), '\0');

    easy_ = curl_easy_init();
    if (!easy_) {
        Finish(TFailure::Of(FailureKind::Error, {}, TTransfer::tr("Out of memory")));
        return;
    }
    call_ = std::make_unique<TCall>(TCall{this});
    if (!headers_) {
        // Host and User-Agent, nothing else.
        headers_ = curl_slist_append(headers_, "Accept:");
        headers_ = curl_slist_append(headers_, "Proxy-Connection:");
    }
    const TNetworkLimits& limits = NetworkLimits();
    const TProxyRoute& route = proxies_[proxy_];
    const std::string request = RequestUrl(url_);
    curl_easy_setopt(easy_, CURLOPT_URL, request.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy_, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, UserAgent().constData());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_.data());
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &TTransfer::HeaderCallback);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, call_.get());
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &TTransfer::BodyCallback);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, call_.get());
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, ReceiveBufferBytes);
    // The stream is 32-bit: a body announced larger fails before it comes.
    curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::numeric_limits<std::int32_t>::max()));
    // A Cancel during a name lookup does not wait for the lookup.
    curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L);
    if (limits.lowSpeedBytes > 0) {
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.lowSpeedBytes));
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedSeconds));
    }
    // The way was chosen from the system's settings already: curl neither
    // reads the environment again nor skips the proxy for a name.
    curl_easy_setopt(easy_, CURLOPT_PROXY, route.url.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "");
    curl_easy_setopt(easy_, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &WatchTlsEnds);
    if (!ExtraCertificates().empty())
        curl_easy_setopt(easy_, CURLOPT_CAINFO, ExtraCertificates().c_str());

    stallTimer_.start(std::chrono::seconds(limits.stallSeconds));
    multi_ = &TCurlMulti::ForThisThread();
    multi_->Add(easy_, [this](CURLcode result) { Done(result); });
}

std::size_t TTransfer::HeaderCallback(char* data, std::size_t size, std::size_t count, void* call)
{
    TTransfer* transfer = static_cast<TCall*>(call)->transfer;
    const std::size_t bytes = size * count;
    return transfer && transfer->Header(std::string_view(data, bytes)) ? bytes : 0;
}

std::size_t TTransfer::BodyCallback(char* data, std::size_t size, std::size_t count, void* call)
{
    TTransfer* transfer = static_cast<TCall*>(call)->transfer;
    const std::size_t bytes = size * count;
    return transfer && transfer->Body(data, bytes) ? bytes : 0;
}

bool TTransfer::Header(std::string_view line)
{
    received_ = true;
    stallTimer_.start(); // any sign of life restarts the wait for the next one
    headBytes_ += line.size();
    if (headBytes_ > MaxHeadBytes) {
        refusal_ = TFailure::Of(FailureKind::BadAnswer, QString::fromStdString(HostAndPort()),
                                TTransfer::tr("its head is larger than 64 KiB"));
        return false;
    }
    if (Trimmed(line).empty())
        return HeadEnded();
    if (const auto length = HeaderValue(line, "Content-Length")) {
        lengths_.emplace_back(*length);
    } else if (const auto codings = HeaderValue(line, "Transfer-Encoding")) {
        std::string_view rest = *codings;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view coding = Trimmed(rest.substr(0, comma));
            if (!coding.empty()) {
                std::string lower;
                for (const char c : coding)
                    lower += static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
                codings_.push_back(lower);
            }
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return true;
}

bool TTransfer::HeadEnded()
{
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    const std::vector<std::string> lengths = std::exchange(lengths_, {});
    const std::vector<std::string> codings = std::exchange(codings_, {});
    headBytes_ = 0;
    // An interim answer: the real one follows.
    if (status >= 100 && status < 200)
        return true;
    // A proxy's challenge that curl answers with the proxy's credentials:
    // the answer to that comes next.
    const TProxyRoute& route = proxies_[proxy_];
    if (status == 407 && route.credentials && ++proxyChallenges_ == 1)
        return true;
    if (const QString problem = FramingProblem(lengths, codings); !problem.isEmpty()) {
        refusal_ = TFailure::Of(FailureKind::BadAnswer, QString::fromStdString(HostAndPort()), problem);
        return false;
    }
    // A proxy's challenge left unanswered is the proxy's own word.
    if (status == 407 && !route.Direct()) {
        refusal_ = TFailure::Of(FailureKind::ProxyStatus, QString::fromStdString(route.shown), StatusWords(407), 407);
        return false;
    }
    if (status != expectedStatus_) {
        TFailure failure = TFailure::Of(FailureKind::Status, QString::fromStdString(url_), StatusWords(status), status);
        if (!route.Direct() && UrlScheme(url_) == "http")
            failure.via = QString::fromStdString(route.shown);
        // Where a redirect points is known once its answer has been read
        // (curl reads it as it would follow it); its body is not kept.
        if (status >= 300 && status < 400) {
            redirect_ = failure;
            return true;
        }
        refusal_ = failure;
        return false;
    }
    headersDone_ = true;
    // Framed by the connection's end: neither a length nor chunks.
    closeFramed_ = lengths.empty() && (codings.empty() || codings.back() != "chunked");
    curl_tlssessioninfo* tls = nullptr;
    if (curl_easy_getinfo(easy_, CURLINFO_TLS_SSL_PTR, &tls) == CURLE_OK && tls &&
        tls->backend == CURLSSLBACKEND_OPENSSL && tls->internals) {
        if (auto* end = static_cast<std::shared_ptr<TTlsEnd>*>(
                SSL_get_ex_data(static_cast<SSL*>(tls->internals), TlsEndIndex())))
            tlsEnd_ = *end;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    total_ = length >= 0 ? length : -1;
    const QPointer<TTransfer> self(this);
    try {
        emit headersAccepted(total_);
    } catch (const std::exception& e) {
        refusal_ = TFailure::Of(FailureKind::Error, {}, QString::fromUtf8(e.what()));
        return false;
    }
    // A Cancel in answer to the signal ends the transfer there.
    return self && !IsFinished();
}

bool TTransfer::Body(const char* data, std::size_t size)
{
    received_ = true;
    stallTimer_.start();
    if (redirect_.Failed())
        return true;
    if (!headersDone_)
        return false;
    // A body the 32-bit stream cannot hold fails the transfer.
    if (stream_.GetSize() + static_cast<qint64>(size) > std::numeric_limits<std::int32_t>::max()) {
        refusal_ = TFailure::Of(FailureKind::TooLarge);
        return false;
    }
    const QPointer<TTransfer> self(this);
    // Nothing may unwind through curl: the program's own error (the stream
    // cannot grow) ends the transfer and is kept for the error report.
    try {
        stream_.WriteAll(data, static_cast<std::int32_t>(size));
        bodyBytes_ += static_cast<qint64>(size);
        emit progress(stream_.GetSize(), total_);
    } catch (const std::exception& e) {
        if (self)
            refusal_ = TFailure::Of(FailureKind::Error, {}, QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        if (self)
            refusal_ = TFailure::Of(FailureKind::Error, {}, TTransfer::tr("Unexpected error"));
        return false;
    }
    return self && !IsFinished();
}

void TTransfer::Done(CURLcode result)
{
    stallTimer_.stop();
    const TFailure failure = FailureOf(result);
    // A proxy that cannot be reached: the system's next way, if it has one.
    const bool proxyUnreachable = failure.kind == FailureKind::ProxyRefused ||
                                  failure.kind == FailureKind::ProxyNotFound ||
                                  failure.kind == FailureKind::ProxyClosed;
    if (proxyUnreachable && !headersDone_ && proxy_ + 1 < proxies_.size()) {
        ++proxy_;
        Request();
        return;
    }
    FreeEasy();
    Finish(failure);
}

void TTransfer::StallTimerTimer()
{
    if (!easy_)
        return;
    const int seconds = NetworkLimits().stallSeconds;
    const TProxyRoute& route = proxies_[proxy_];
    const std::string host = route.Direct() ? SplitUrl(url_).host : route.host;
    curl_off_t lookup = 0;
    char* address = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_NAMELOOKUP_TIME_T, &lookup);
    curl_easy_getinfo(easy_, CURLINFO_PRIMARY_IP, &address);
    const bool lookedUp = lookup > 0 || (address && *address) || IsAddress(host) || received_;
    TFailure failure;
    if (!lookedUp)
        failure = TFailure::Of(FailureKind::SlowLookup, QString::fromStdString(host), {}, seconds);
    else
        failure = TFailure::Of(headersDone_ ? FailureKind::Stalled : FailureKind::Silent, {}, {}, seconds);
    FreeEasy();
    Finish(failure);
}

std::string TTransfer::HostAndPort() const
{
    return SplitUrl(url_).HostAndPort();
}

TFailure TTransfer::FailureOf(CURLcode result) const
{
    // The program's own error comes first, then what this side refused.
    if (refusal_.Failed())
        return refusal_;
    if (redirect_.Failed()) {
        TFailure redirect = redirect_;
        char* target = nullptr;
        if (curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target)
            redirect.target = QString::fromUtf8(target);
        return redirect;
    }
    const TProxyRoute& route = proxies_[proxy_];
    const QString server = QString::fromStdString(HostAndPort());
    const QString proxy = QString::fromStdString(route.shown);
    const QString words = QString::fromUtf8(errorBuffer_.data());
    long connectStatus = 0;
    long osError = 0;
    curl_easy_getinfo(easy_, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osError);
    const bool secure = UrlScheme(url_) == "https";
    const bool socks = UrlScheme(route.url).starts_with("socks");
    // Before the site's answer began, what went wrong on the way through
    // a web proxy was the proxy's doing: it is the one spoken to, until
    // the tunnel to an https site stands.
    const bool proxysTurn = !route.Direct() && !socks && !headersDone_ && (!secure || connectStatus == 0);
    if (!route.Direct() && connectStatus >= 300)
        return TFailure::Of(FailureKind::ProxyStatus, proxy, StatusWords(static_cast<int>(connectStatus)),
                            connectStatus);
    switch (result) {
    case CURLE_OK:
        if (!headersDone_) {
            long status = 0;
            curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
            // A proxy whose challenge curl could not answer.
            if (status == 407)
                return TFailure::Of(FailureKind::ProxyStatus, proxy, StatusWords(407), 407);
            // A head cut short, which curl takes for a whole one.
            return proxysTurn ? TFailure::Of(FailureKind::ProxyClosed, proxy)
                              : TFailure::Of(FailureKind::ClosedAtOnce, server);
        }
        if (closeFramed_ && tlsEnd_ && !tlsEnd_->closed)
            return TFailure::Of(FailureKind::CutShort, {}, {}, bodyBytes_, total_);
        return {};
    case CURLE_COULDNT_RESOLVE_PROXY:
        return TFailure::Of(FailureKind::ProxyNotFound, QString::fromStdString(route.host));
    case CURLE_COULDNT_RESOLVE_HOST:
        return TFailure::Of(FailureKind::HostNotFound, QString::fromStdString(SplitUrl(url_).host));
    case CURLE_COULDNT_CONNECT:
        if (!route.Direct())
            return TFailure::Of(FailureKind::ProxyRefused, proxy);
        if (osError == ECONNREFUSED)
            return TFailure::Of(FailureKind::Refused, server);
        return TFailure::Of(FailureKind::NetworkError, server,
                            osError ? QString::fromLocal8Bit(std::strerror(static_cast<int>(osError))) : words);
    case CURLE_OPERATION_TIMEDOUT: {
        // curl's low-speed rule, once the answer has begun (a connection
        // kept from an earlier answer tells no connect time); before, its
        // own wait for a connection.
        curl_off_t connected = 0;
        curl_easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connected);
        const TNetworkLimits& limits = NetworkLimits();
        if ((received_ || connected > 0) && limits.lowSpeedBytes > 0)
            return TFailure::Of(FailureKind::TooSlow, {}, {}, limits.lowSpeedBytes, limits.lowSpeedSeconds);
        return TFailure::Of(FailureKind::Silent, {}, {}, limits.stallSeconds);
    }
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        if (headersDone_) {
            // A reset, or a secure connection ended without its closing
            // word, cuts the answer; what else curl could not read is the
            // answer's own fault (chunks that are not chunks).
            if (result == CURLE_RECV_ERROR && osError == 0 && !secure)
                return TFailure::Of(FailureKind::BadAnswer, server, words);
            return TFailure::Of(FailureKind::CutShort, {}, {}, bodyBytes_, total_);
        }
        return proxysTurn ? TFailure::Of(FailureKind::ProxyClosed, proxy)
                          : TFailure::Of(FailureKind::ClosedAtOnce, server);
    case CURLE_GOT_NOTHING:
        return proxysTurn ? TFailure::Of(FailureKind::ProxyClosed, proxy)
                          : TFailure::Of(FailureKind::ClosedAtOnce, server);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
        return proxysTurn ? TFailure::Of(FailureKind::ProxyError, proxy, TTransfer::tr("it did not answer in HTTP"))
                          : TFailure::Of(FailureKind::NotHttp, server);
    case CURLE_BAD_CONTENT_ENCODING:
        return TFailure::Of(FailureKind::BadAnswer, server, TTransfer::tr("its transfer coding cannot be decoded"));
    case CURLE_FILESIZE_EXCEEDED: return TFailure::Of(FailureKind::TooLarge);
    case CURLE_PEER_FAILED_VERIFICATION: {
        long verify = X509_V_OK;
        curl_easy_getinfo(easy_, CURLINFO_SSL_VERIFYRESULT, &verify);
        return TFailure::Of(FailureKind::NetworkError, server, CertificateProblem(verify));
    }
    case CURLE_PROXY: return TFailure::Of(FailureKind::ProxyError, proxy, words);
    case CURLE_URL_MALFORMAT: return TFailure::Of(FailureKind::BadAddress, QString::fromStdString(url_));
    case CURLE_OUT_OF_MEMORY: return TFailure::Of(FailureKind::Error, {}, TTransfer::tr("Out of memory"));
    default:
        return TFailure::Of(FailureKind::NetworkError, server,
                            words.isEmpty() ? QString::fromUtf8(curl_easy_strerror(result)) : words);
    }
}

} // namespace orvel
