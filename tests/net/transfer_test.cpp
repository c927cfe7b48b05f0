#include "net/transfer.h"

#include "catalogue/catalogue_db.h"
#include "base/orvel_error.h"
#include "net/download_stream.h"
#include "net/html_text.h"
#include "net/url.h"
#include "net/transfer.h"
#include "update/listing_parser.h"
#include "catalogue/site_urls.h"

#include "support/core_test_support.h"
#include "support/local_site.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvel {
namespace {

TEST(SplitUrl, HostPortAndPath)
{
    struct Case {
        std::string url;
        std::string host;
        // The scheme's own port when the URL names none: 80, or 443 for https. It is 0 when what
        // follows the host cannot be a port, such as a word, a number too large, or the x after a
        // closing bracket.
        int port;
        // Begins at the slash after the host and is empty when there is none. A blank in it is
        // written as %20, ready for a request line.
        std::string path;
        bool secure;
    };
    const std::vector<Case> cases = {
        {"http://www.example.jp/db/database.cgi?a=1;p=0", "www.example.jp", 80, "/db/database.cgi?a=1;p=0", false},
        {"https://example.jp/x", "example.jp", 443, "/x", true},
        {"http://127.0.0.1:8642/archives/a b.lzh", "127.0.0.1", 8642, "/archives/a%20b.lzh", false},
        {"https://h:8443/", "h", 8443, "/", true},
        {"http://h", "h", 80, "", false},
        {"http://h:port/x", "h", 0, "/x", false}, // no port to connect to
        {"http://h:123456789012/a", "h", 0, "/a", false},
        {"ftp://h/x", "", 80, "/x", false}, // every other scheme counts as seven characters
        {"http://[::1]:8642/db/x?a=b", "::1", 8642, "/db/x?a=b", false},
        {"https://[2001:db8::7]/", "2001:db8::7", 443, "/", true},
        {"http://[::1]x/", "::1", 0, "/", false},
    };
    for (const Case& c : cases) {
        const TUrlParts parts = SplitUrl(c.url);
        EXPECT_EQ(parts.host, c.host) << c.url;
        // Picks the one row with host ::1 and port 8642; the other row with that host has port 0.
        // The brackets taken off the host must come back when the two are joined, or the address's
        // colons would run into the port.
        if (c.host == "::1" && c.port) {
            EXPECT_EQ(parts.HostAndPort(), "[::1]:8642");
        }
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
        EXPECT_EQ(parts.secure, c.secure) << c.url;
    }
}

// What a transfer left behind, copied so that it can be checked after the transfer and its stream
// are gone.
struct FetchRun {
    TFailure result;
    std::string body;
    // The signals in the order they came: "headers", "block", "finished". A run of progress
    // signals counts as one block, since their number depends on how the bytes arrive.
    std::vector<std::string> events;
    qint64 ms;
    // The qualified name is needed because the member hides the free function of the same name.
    QString Reason() const { return orvel::Reason(result); }
};

// Runs a transfer of url to its end; during, when given, runs 200 ms in.
FetchRun Fetch(const std::string& url, int expected, std::function<void(TTransfer&)> during = {},
               TDownloadSTream* into = nullptr)
{
    TDownloadSTream ownStream;
    // A caller passes a stream of its own to see how the transfer copes with it, as the test with
    // TSmallStream does.
    TDownloadSTream& stream = into ? *into : ownStream;
    // Declared after its stream, so it is destroyed first and the stream is there for as long as
    // the transfer is.
    TTransfer transfer(stream, url, expected);
    FetchRun run;
    // Connected before the transfer runs, so that the first signals are recorded too.
    QObject::connect(&transfer, &TTransfer::headersAccepted, [&](qint64) { run.events.push_back("headers"); });
    QObject::connect(&transfer, &TJob::progress, [&](qint64, qint64) {
        if (run.events.empty() || run.events.back() != "block")
            run.events.push_back("block");
    });
    QObject::connect(&transfer, &TJob::finished, [&] { run.events.push_back("finished"); });
    // The transfer is the context object of the timer. If it ends and is destroyed before the 200
    // ms are over, the call is dropped and cannot reach a dead object.
    if (during)
        QTimer::singleShot(200, &transfer, [&] { during(transfer); });
    QElapsedTimer timer;
    timer.start();
    run.result = RunToEnd(transfer);
    run.ms = timer.elapsed();
    // Read after a failure as well, so a test can check which part of the body was kept.
    run.body = StreamToText(stream);
    return run;
}

using Events = std::vector<std::string>;

TEST(Transfer, AcceptedStatusDeliversTheWholeBody)
{
    TLocalSite site;
    ASSERT_TRUE(site.IsRunning());
    const FetchRun page = Fetch(ListingUrl(site.BaseUrl(), 0, 0), 200);
    EXPECT_EQ(page.result.kind, FailureKind::None) << page.Reason().toStdString();
    EXPECT_EQ(page.events, (Events{"headers", "block", "finished"}));
    // Parsing the body as a listing shows that the page came whole: the 50 entries would not all
    // be there in a cut one.
    TOrvelDatabase db;
    EXPECT_TRUE(ParseListingPage(page.body, 0, db));
    EXPECT_EQ(db.Count(), 50);

    // The ranking answers 302, which is read, not followed.
    const FetchRun ranking = Fetch(RankingUrl(site.BaseUrl(), "700"), 302);
    EXPECT_EQ(ranking.result.kind, FailureKind::None);
    // Had the redirect been followed, the body of another answer would be here, without this link.
    EXPECT_NE(ranking.body.find("<a href=\"" + site.BaseUrl() + "archives/m00700.lzh\">"), std::string::npos);
}

// Names the case that is running, for the warnings recorded below. A Qt message handler is a plain
// function that can capture nothing, so the name has to live in a static.
std::string& CurrentCase()
{
    static std::string what;
    return what;
}

// Warnings Qt prints while a test runs.
std::vector<std::string>& NetworkWarnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}

// Puts the running case before the text. Messages of other types are dropped, and nothing is
// handed to the handler installed before, so a warning shows up only in the check at the end of
// the test.
void RecordNetworkWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        NetworkWarnings().push_back(CurrentCase() + ": " + message.toStdString());
}

// Answers every request with the same bytes and closes the connection.
// The request is read first: a connection closed with unread bytes is
// reset, and the answer with it.
class TCannedServer : public QTcpServer {
public:
    explicit TCannedServer(QByteArray answer) : answer_(std::move(answer))
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    if (request->contains("\r\n\r\n")) {
                        socket->write(answer_);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(serverPort()) + "/"; }
    QByteArray Address() const { return "127.0.0.1:" + QByteArray::number(serverPort()); }

private:
    QByteArray answer_;
};

TEST(Transfer, FailuresEndAtOnce)
{
    NetworkWarnings().clear();
    // The earlier handler is kept, to be put back after the last pending events have run.
    const QtMessageHandler previous = qInstallMessageHandler(RecordNetworkWarnings);
    TCannedServer garbage("garbage\r\n\r\n<a href=\"x\">body</a>");
    // Each fault ties a page or download number to a way of failing, so one site serves most of
    // the cases: page 1 answers 404, page 2 closes in the body, page 3 answers 500 and page 4
    // announces too large a body.
    TLocalSite site({"--fault", "p=1=404", "--fault", "p=2=close", "--fault", "p=3=500", "--fault", "p=4=huge",
                     "--fault", "dl=5=close"});
    ASSERT_TRUE(site.IsRunning());
    // A port on which nothing listens, for the case of the refused connection.
    const int unused = TLocalSite::UnusedPort();
    const QString listing0 = QString::fromStdString(ListingUrl(site.BaseUrl(), 0, 0));
    struct Case {
        std::string what;
        std::string url;
        int expected;
        Events events;
        FailureKind kind;
        QString reason; // ends with it
    };
    const std::vector<Case> cases = {
        {"404",
         ListingUrl(site.BaseUrl(), 0, 1),
         200,
         {"finished"},
         FailureKind::Status,
         "the site answered 404 Not Found for " + QString::fromStdString(ListingUrl(site.BaseUrl(), 0, 1))},
        {"500",
         ListingUrl(site.BaseUrl(), 0, 3),
         200,
         {"finished"},
         FailureKind::Status,
         "the site answered 500 Internal Server Error for " + QString::fromStdString(ListingUrl(site.BaseUrl(), 0, 3))},
        {"200 when 302 expected",
         ListingUrl(site.BaseUrl(), 0, 0),
         302,
         {"finished"},
         FailureKind::Status,
         "the site answered 200 OK for " + listing0},
        {"closed mid-body",
         ListingUrl(site.BaseUrl(), 0, 2),
         200,
         {"headers", "block", "finished"},
         FailureKind::CutShort,
         "the answer was cut short after "},
        {"302 closed mid-body",
         RankingUrl(site.BaseUrl(), "5"),
         302,
         {"headers", "block", "finished"},
         FailureKind::CutShort,
         "the answer was cut short after "},
        {"body over the limit",
         ListingUrl(site.BaseUrl(), 0, 4),
         200,
         {"finished"},
         FailureKind::TooLarge,
         "the answer is larger than the 2 GiB a download may be"},
        {"refused port",
         "http://127.0.0.1:" + std::to_string(unused) + "/x",
         200,
         {"finished"},
         FailureKind::Refused,
         "127.0.0.1:" + QString::number(unused) + " refused the connection"},
        {"unknown host",
         "http://no-such-host.invalid/x",
         200,
         {"finished"},
         FailureKind::HostNotFound,
         "cannot find host no-such-host.invalid"},
        {"not HTTP", garbage.Url(), 200, {"finished"}, FailureKind::NotHttp, " did not answer in HTTP"},
    };
    for (const Case& c : cases) {
        CurrentCase() = c.what;
        const FetchRun run = Fetch(c.url, c.expected);
        EXPECT_EQ(run.result.kind, c.kind) << c.what << ": " << run.Reason().toStdString();
        EXPECT_EQ(run.events, c.events) << c.what;
        // A reason that ends in a blank is only a beginning, because the byte count behind it is
        // not known in advance. The others are matched at the end of the text, since something may
        // stand before them, such as the address of the server that did not answer in HTTP.
        if (c.reason.endsWith(' '))
            EXPECT_TRUE(run.Reason().startsWith(c.reason)) << c.what << ": " << run.Reason().toStdString();
        else
            EXPECT_TRUE(run.Reason().endsWith(c.reason)) << c.what << ": " << run.Reason().toStdString();
        // What the demo site's silence is told apart by.
        const bool unreachable = c.kind == FailureKind::Refused || c.kind == FailureKind::HostNotFound ||
                                 c.kind == FailureKind::ClosedAtOnce;
        EXPECT_EQ(run.result.SiteUnreachable(), unreachable) << c.what;
        EXPECT_LT(run.ms, 5000) << c.what; // not left waiting for a Cancel
        // Only an answer closed mid-body may leave bytes in the stream. Everywhere else it stays
        // empty, so that the text of an error page is not taken for the download.
        if (c.what.find("closed mid-body") == std::string::npos) {
            EXPECT_EQ(run.body, "") << c.what;
        }
    }
    // Connections that end with an error are not ended twice, nor told of.
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    // Compared with an empty list instead of counted, so that a failure prints the warnings
    // together with the names of their cases.
    EXPECT_EQ(NetworkWarnings(), std::vector<std::string>{});
}

// Ends a connection with a reset rather than a close: what a crashed
// server, a firewall or a proxy that gives up sends.
void Reset(QAbstractSocket* socket)
{
    const linger abrupt{1, 0};
    setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    socket->abort();
}

// A server that answers each request with the next of its answers, on
// the same connection unless the answer ends it, and keeps what it was
// sent and how many connections were opened.
class TScriptedServer : public QTcpServer {
public:
    enum End { KeepOpen, Close, ResetAfter, StrayLater };
    struct Answer {
        QByteArray bytes;
        End end = KeepOpen; // Close: the server closes the connection after it
    };
    explicit TScriptedServer(std::vector<Answer> answers) : answers_(std::move(answers))
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                auto pending = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                    *pending += socket->readAll();
                    qsizetype end;
                    while ((end = pending->indexOf("\r\n\r\n")) >= 0) {
                        requests.push_back(pending->left(end + 4));
                        pending->remove(0, end + 4);
                        const Answer& answer = answers_[std::min(next_++, answers_.size() - 1)];
                        socket->write(answer.bytes);
                        if (answer.end == Close) {
                            socket->disconnectFromHost();
                            return;
                        }
                        if (answer.end == StrayLater) {
                            // Bytes no one asked for, waiting on the kept
                            // connection when the next request comes.
                            QTimer::singleShot(100, socket, [socket] {
                                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstray");
                            });
                            continue;
                        }
                        if (answer.end == ResetAfter) {
                            // Once what was sent has been read.
                            socket->flush();
                            QTimer::singleShot(150, socket, [socket] { Reset(socket); });
                            return;
                        }
                    }
                });
            }
        });
    }
    std::string Url(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(serverPort()) + path;
    }
    int connections = 0;
    std::vector<QByteArray> requests;

private:
    std::vector<Answer> answers_;
    std::size_t next_ = 0;
};

TEST(Transfer, AnswersAreReadAsHttpFramesThem)
{
    using enum TScriptedServer::End;
    struct Case {
        const char* what;
        QByteArray answer;
        TScriptedServer::End end;
        FailureKind kind;
        std::string body;
    };
    const QByteArray chunkedHello = "5\r\nhello\r\n0\r\n\r\n";
    const Case cases[] = {
        {"a length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", KeepOpen, FailureKind::None, "hello"},
        {"chunks with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\nA\r\n and world\r\n0\r\nT: 1\r\n\r\n",
         KeepOpen, FailureKind::None, "hello and world"},
        {"until the server closes", "HTTP/1.0 200 OK\r\n\r\nall of it", Close, FailureKind::None, "all of it"},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         KeepOpen, FailureKind::None, "ok"},
        {"line ends without CR, no reason, a folded header", "HTTP/1.1 200\nX-Long: a\n b\nContent-Length: 2\n\nok",
         KeepOpen, FailureKind::None, "ok"},
        {"an empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", KeepOpen, FailureKind::None, ""},
        {"one length said twice", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok", KeepOpen,
         FailureKind::None, "ok"},
        {"two lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok", KeepOpen,
         FailureKind::BadAnswer, ""},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 2x\r\n\r\nok", KeepOpen,
         FailureKind::BadAnswer, ""},
        {"a chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", KeepOpen,
         FailureKind::BadAnswer, ""},
        // Codings in two lines are one list: gzip, then chunked. The body is
        // chunked but no gzip, which must not pass as the body.
        {"two transfer-coding lines",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + chunkedHello, KeepOpen,
         FailureKind::BadAnswer, ""},
        {"an unknown coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identityx\r\n\r\nhello", Close,
         FailureKind::BadAnswer, ""},
        {"chunked not last", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n" + chunkedHello, KeepOpen,
         FailureKind::BadAnswer, ""},
        {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nhalf", Close,
         FailureKind::CutShort, "half"},
        {"a status line that is no HTTP", "HTTP/1.1 OK\r\n\r\n", KeepOpen, FailureKind::NotHttp, ""},
        {"headers that never end", "HTTP/1.1 200 OK\r\n" + QByteArray(70000, 'x').replace("x", "X: 1\r\n"), KeepOpen,
         FailureKind::BadAnswer, ""},
        {"headers cut short", "HTTP/1.1 200 OK\r\nContent-Le", Close, FailureKind::ClosedAtOnce, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScriptedServer server({{c.answer, c.end}});
        const FetchRun run = Fetch(server.Url(), 200);
        EXPECT_EQ(run.result.kind, c.kind) << run.Reason().toStdString();
        EXPECT_EQ(run.body, c.body);
        EXPECT_LT(run.ms, 5000);
    }
    // A cut answer counts the body bytes that came, against the length
    // announced, whether the server closed or reset the connection.
    struct Cut {
        QByteArray answer;
        std::vector<TScriptedServer::End> ends;
        QString reason;
    };
    const Cut cuts[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf",
         {Close, ResetAfter},
         "the answer was cut short after 4 of 9 bytes"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n9\r\nhalf",
         {Close, ResetAfter},
         "the answer was cut short after 7 bytes"},
        // A page framed by the connection's end, as CGI scripts send it: a
        // close ends it whole, a reset cuts it.
        {"HTTP/1.0 200 OK\r\n\r\n" + QByteArray(42007, 'p'),
         {ResetAfter},
         "the answer was cut short after 42,007 bytes"},
    };
    for (const Cut& c : cuts) {
        for (const TScriptedServer::End end : c.ends) {
            SCOPED_TRACE(c.reason.toStdString() + (end == Close ? " (closed)" : " (reset)"));
            TScriptedServer server({{c.answer, end}});
            EXPECT_EQ(Fetch(server.Url(), 200).Reason(), c.reason);
        }
    }
}

TEST(Transfer, TheRequestIsThePathAsTheLinkWritesIt)
{
    TScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
    const std::string port = std::to_string(server.serverPort());
    const QByteArray head = "Host: 127.0.0.1:" + QByteArray::fromStdString(port) + "\r\nUser-Agent: OrvelPlayer/" +
                            QByteArray(ORVEL_VERSION) + "\r\n\r\n";
    struct Case {
        const char* what;
        std::string path;
        QByteArray line; // the request line the server gets
    };
    const Case cases[] = {
        // Percent-encoded characters go out as written, not decoded.
        {"a listing's query", "/db/database.cgi?equal3=%82%6F;p=1", "GET /db/database.cgi?equal3=%82%6F;p=1 HTTP/1.1"},
        {"a fragment is not sent", "/archives/a.lzh#top", "GET /archives/a.lzh HTTP/1.1"},
        // A link's line ends, blanks and other bytes cannot make headers.
        {"bytes a request line cannot hold", "/a b\r\nX-Evil: 1/\xE6\x9B\xB2",
         "GET /a%20b%0D%0AX-Evil:%201/%E6%9B%B2 HTTP/1.1"},
        {"no path", "", "GET / HTTP/1.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.requests.clear();
        const FetchRun run = Fetch("http://127.0.0.1:" + port + c.path, 200);
        EXPECT_EQ(run.result.kind, FailureKind::None) << run.Reason().toStdString();
        ASSERT_EQ(server.requests.size(), 1u);
        EXPECT_EQ(server.requests[0], c.line + "\r\n" + head);
    }
    // A host that could end the Host line is no host: nothing is sent.
    const int before = server.connections;
    const FetchRun bad = Fetch("http://127.0.0.1\r\nX-Evil:1/", 200);
    EXPECT_EQ(bad.result.kind, FailureKind::BadAddress);
    EXPECT_EQ(server.connections, before);
}

TEST(Transfer, AConnectionServesTheNextRequestToTheSameServer)
{
    // Watching idle connections leaves no watch on a socket curl closed.
    NetworkWarnings().clear();
    CurrentCase() = "kept connections";
    const QtMessageHandler previous = qInstallMessageHandler(RecordNetworkWarnings);
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // Kept open: three requests, one connection.
    {
        TScriptedServer server({{ok}});
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Fetch(server.Url(), 200).body, "ok");
        EXPECT_EQ(server.connections, 1);
        EXPECT_EQ(server.requests.size(), 3u);
    }
    // The server closes it after an answer that did not say so, as one
    // whose idle connections time out: the next request still gets its
    // answer, on a new connection.
    {
        TScriptedServer server({{ok, TScriptedServer::Close}});
        for (int i = 0; i < 3; ++i) {
            const FetchRun run = Fetch(server.Url(), 200);
            EXPECT_EQ(run.result.kind, FailureKind::None) << i << ": " << run.Reason().toStdString();
            EXPECT_EQ(run.body, "ok");
        }
        EXPECT_EQ(server.connections, 3);
    }
    // Bytes that arrived on the idle connection are no answer to the next
    // request: it goes on a new connection.
    {
        TScriptedServer server(
            {{ok, TScriptedServer::StrayLater}, {"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond"}});
        EXPECT_EQ(Fetch(server.Url(), 200).body, "ok");
        QEventLoop wait;
        QTimer::singleShot(400, &wait, &QEventLoop::quit);
        wait.exec();
        const FetchRun run = Fetch(server.Url(), 200);
        EXPECT_EQ(run.body, "second") << run.Reason().toStdString();
        EXPECT_EQ(server.connections, 2);
    }
    // Not kept: an answer that says "close", one read to the server's
    // close, one with bytes after its body, one not read whole, a failure.
    const std::vector<QByteArray> notKept = {
        "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno",
    };
    for (const QByteArray& answer : notKept) {
        SCOPED_TRACE(answer.left(40).toStdString());
        TScriptedServer server({{answer}});
        Fetch(server.Url(), 200);
        Fetch(server.Url(), 200);
        EXPECT_EQ(server.connections, 2);
    }
    // A connection whose server went away while nothing ran, pruned by
    // curl (which looks for dead ones once a second) when a request goes to
    // another server.
    {
        TScriptedServer second({{ok}});
        {
            TLocalSite first;
            ASSERT_TRUE(first.IsRunning());
            EXPECT_EQ(Fetch(ListingUrl(first.BaseUrl(), 0, 0), 200).result.kind, FailureKind::None);
            QEventLoop wait;
            QTimer::singleShot(1100, &wait, &QEventLoop::quit);
            wait.exec();
        }
        EXPECT_EQ(Fetch("http://no-such-host.invalid/x", 200).result.kind, FailureKind::HostNotFound);
        EXPECT_EQ(Fetch(second.Url(), 200).body, "ok");
        EXPECT_EQ(Fetch(second.Url(), 200).body, "ok");
    }
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_EQ(NetworkWarnings(), std::vector<std::string>{});
}

// A web proxy of the test's own that opens tunnels (CONNECT) to one server
// of the test's, whatever host is asked for, and keeps the request lines.
class TTunnelProxy : public QTcpServer {
public:
    explicit TTunnelProxy(quint16 target)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this, target] {
            while (QTcpSocket* client = nextPendingConnection()) {
                // A child of the client's socket, so both ends of the tunnel are deleted together.
                auto* server = new QTcpSocket(client);
                auto head = std::make_shared<QByteArray>();
                // Shared by the calls of the lambda for one client: false while the CONNECT
                // request is being gathered, true from then on.
                auto open = std::make_shared<bool>(false);
                connect(client, &QTcpSocket::readyRead, client, [this, client, server, head, open, target] {
                    // From here the bytes are passed on unread. They belong to the TLS session
                    // between the client and the server, in which the proxy has no part.
                    if (*open) {
                        server->write(client->readAll());
                        return;
                    }
                    *head += client->readAll();
                    if (!head->contains("\r\n\r\n"))
                        return;
                    // Keeps only the first line, without its line end, which is the part that
                    // names the host asked for.
                    requests << head->left(head->indexOf("\r\n"));
                    *open = true;
                    // The client is told of success only when the connection to the server stands.
                    // It starts TLS after this answer, so its first bytes have somewhere to go.
                    connect(server, &QTcpSocket::connected, client,
                            [client] { client->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
                    connect(server, &QTcpSocket::readyRead, client,
                            [client, server] { client->write(server->readAll()); });
                    server->connectToHost(QHostAddress::LocalHost, target);
                });
            }
        });
    }
    QList<QByteArray> requests;
};

// A site on https with a certificate the test makes: refused, with the
// reason, while nothing vouches for its certificate; spoken to, over one
// connection, once the certificate is trusted.
TEST(Transfer, HttpsIsSpokenWhereTheCertificateIsTrusted)
{
    ASSERT_TRUE(QSslSocket::supportsSsl()) << "Qt's TLS backend (libqt6network6) and OpenSSL";
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("key.pem"), certFile = dir.filePath("cert.pem");
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyFile, "-out", certFile, "-days", "2",
                   "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,DNS:secure-site.invalid"});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0)
        << "the openssl tool (Debian package openssl): " << openssl.readAllStandardError().toStdString();
    QFile keyIn(keyFile), certIn(certFile);
    ASSERT_TRUE(keyIn.open(QIODevice::ReadOnly) && certIn.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(certIn.readAll());
    QSslConfiguration serverSide = QSslConfiguration::defaultConfiguration();
    serverSide.setLocalCertificate(certificate);
    serverSide.setPrivateKey(QSslKey(keyIn.readAll(), QSsl::Rsa));

    QSslServer server;
    server.setSslConfiguration(serverSide);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    // "/x" is answered by its length on a kept connection; "/cut" and
    // "/whole" by the connection's end, after 9 bytes: "/whole" ends with
    // TLS's closing word, "/cut" without it, as a connection cut on the way.
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connections;
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request] {
                *request += socket->readAll();
                while (request->contains("\r\n\r\n")) {
                    const QByteArray line = request->left(request->indexOf("\r\n"));
                    request->remove(0, request->indexOf("\r\n\r\n") + 4);
                    if (line.startsWith("GET /x ")) {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecure");
                        continue;
                    }
                    socket->write("HTTP/1.0 200 OK\r\n\r\n123456789");
                    socket->flush();
                    const bool whole = line.startsWith("GET /whole ");
                    QTimer::singleShot(150, socket, [socket, whole] {
                        if (whole)
                            socket->disconnectFromHost();
                        else // a plain end of the connection, no TLS word
                            shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
                    });
                }
            });
        }
    });
    const std::string site = "https://localhost:" + std::to_string(server.serverPort());
    const std::string url = site + "/x";

    const FetchRun untrusted = Fetch(url, 200);
    EXPECT_EQ(untrusted.result.kind, FailureKind::NetworkError);
    EXPECT_TRUE(
        untrusted.Reason().startsWith("localhost:" + QString::number(server.serverPort()) + ": The certificate"))
        << untrusted.Reason().toStdString();
    EXPECT_EQ(untrusted.body, "");

    SetExtraTrustedCertificates(certFile.toStdString());
    const int connectionsBefore = connections;
    for (int i = 0; i < 2; ++i) {
        const FetchRun run = Fetch(url, 200);
        EXPECT_EQ(run.result.kind, FailureKind::None) << run.Reason().toStdString();
        EXPECT_EQ(run.body, "secure");
    }
    EXPECT_EQ(connections - connectionsBefore, 1);

    const FetchRun whole = Fetch(site + "/whole", 200);
    EXPECT_EQ(whole.result.kind, FailureKind::None) << whole.Reason().toStdString();
    EXPECT_EQ(whole.body, "123456789");
    const FetchRun cut = Fetch(site + "/cut", 200);
    EXPECT_EQ(cut.Reason(), "the answer was cut short after 9 bytes");

    // Through the system's web proxy, in a tunnel it opens.
    TTunnelProxy proxy(server.serverPort());
    qputenv("https_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.serverPort()));
    qunsetenv("no_proxy");
    const std::string port = std::to_string(server.serverPort());
    const FetchRun tunnelled = Fetch("https://secure-site.invalid:" + port + "/x", 200);
    qunsetenv("https_proxy");
    EXPECT_EQ(tunnelled.result.kind, FailureKind::None) << tunnelled.Reason().toStdString();
    EXPECT_EQ(tunnelled.body, "secure");
    EXPECT_EQ(proxy.requests,
              QList<QByteArray>{"CONNECT secure-site.invalid:" + QByteArray::fromStdString(port) + " HTTP/1.1"});
    SetExtraTrustedCertificates({});
}

TEST(Transfer, CancelWhileWaiting)
{
    TLocalSite site({"--fault", "p=0=stall"});
    ASSERT_TRUE(site.IsRunning());
    // The cancel comes 200 ms in. By then the headers have been accepted, but no part of the body
    // has come, which is why no "block" stands between the two events.
    const FetchRun stalled = Fetch(ListingUrl(site.BaseUrl(), 0, 0), 200, [](TTransfer& t) { t.Cancel(); });
    EXPECT_EQ(stalled.result.kind, FailureKind::Cancelled);
    EXPECT_EQ(stalled.events, (Events{"headers", "finished"}));
    EXPECT_LT(stalled.ms, 5000);

    // A server that takes the connection and never answers.
    QTcpServer silentServer;
    // Nothing is connected to this server's signals, so a connection is made but no request is
    // read or answered.
    ASSERT_TRUE(silentServer.listen(QHostAddress::LocalHost, 0));
    const FetchRun silent = Fetch("http://127.0.0.1:" + std::to_string(silentServer.serverPort()) + "/", 200,
                                  [](TTransfer& t) { t.Cancel(); });
    EXPECT_EQ(silent.result.kind, FailureKind::Cancelled);
    EXPECT_EQ(silent.events, (Events{"finished"}));
}

TEST(Transfer, SilenceEndsTheTransfer)
{
    // The first number is the silence allowed in seconds, which the reason repeats as "1 s". It is
    // kept short so that both cases end soon.
    SetNetworkLimits({1, 1024, 60});
    // Headers and then nothing; a server that never answers at all.
    TLocalSite site({"--fault", "p=0=stall"});
    ASSERT_TRUE(site.IsRunning());
    QTcpServer silentServer;
    ASSERT_TRUE(silentServer.listen(QHostAddress::LocalHost, 0));
    struct Case {
        std::string what;
        std::string url;
        FailureKind kind;
    };
    const Case cases[] = {
        {"body stalls", ListingUrl(site.BaseUrl(), 0, 0), FailureKind::Stalled},
        {"no answer", "http://127.0.0.1:" + std::to_string(silentServer.serverPort()) + "/", FailureKind::Silent},
    };
    for (const Case& c : cases) {
        const FetchRun run = Fetch(c.url, 200);
        EXPECT_EQ(run.result.kind, c.kind) << c.what;
        EXPECT_EQ(run.Reason(), QString("no answer for 1 s")) << c.what;
        // A body that stalls has already shown that the site is there. Only silence from the very
        // start counts as a site that cannot be reached.
        EXPECT_EQ(run.result.SiteUnreachable(), c.kind == FailureKind::Silent) << c.what;
        // A transfer that gave up at once would pass the upper limit, so the lower one shows that
        // it waited. It leaves 100 ms of room below the 1 s allowed.
        EXPECT_GE(run.ms, 900) << c.what;
        EXPECT_LT(run.ms, 5000) << c.what;
    }
    // A slow body that keeps coming is no stall: 512 bytes every 50 ms.
    TLocalSite slow({"--fault", "p=0=slow"});
    ASSERT_TRUE(slow.IsRunning());
    // Gaps of 50 ms stay far below the 1 s of silence allowed, so the transfer has to go on to the
    // end.
    EXPECT_EQ(Fetch(ListingUrl(slow.BaseUrl(), 0, 0), 200).result.kind, FailureKind::None);
    // Empty braces give every limit its default value again, so that later tests do not run under
    // the short ones.
    SetNetworkLimits({});
}

// Takes one request and answers it with a small page; keeps what came.
class TRecordingServer : public QTcpServer {
public:
    TRecordingServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // Bytes of all connections would end up in this one member, so a server of this
                // kind is meant for a single request; the test below starts a second one for its
                // second fetch.
                request += socket->readAll();
                if (request.contains("\r\n\r\n")) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                }
            });
        });
    }
    QByteArray request;
};

TEST(Transfer, RequestsLookAsABrowsersDoAndTakeTheSystemsProxy)
{
    // The system's proxy, as the environment gives it, for a host only it
    // can reach.
    TRecordingServer proxy;
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.serverPort()));
    // An exemption set in the environment could keep the request away from the proxy.
    qunsetenv("no_proxy");
    const FetchRun run = Fetch("http://orvel-site.invalid/db/database.cgi?x=1", 200);
    qunsetenv("http_proxy");
    EXPECT_EQ(run.result.kind, FailureKind::None) << run.Reason().toStdString();
    EXPECT_EQ(run.body, "ok");
    const QList<QByteArray> lines = proxy.request.split('\n');
    ASSERT_FALSE(lines.isEmpty());
    // A plain request through a proxy carries the whole URL in its first line, not just the path,
    // because the proxy has to learn from it where to go. The split at LF leaves a CR at the end,
    // which trimmed takes off.
    EXPECT_EQ(lines[0].trimmed(), "GET http://orvel-site.invalid/db/database.cgi?x=1 HTTP/1.1");
    // No default port in the Host header; the program named.
    EXPECT_TRUE(proxy.request.contains("\r\nHost: orvel-site.invalid\r\n")) << proxy.request.toStdString();
    EXPECT_TRUE(proxy.request.contains("\r\nUser-Agent: OrvelPlayer/" + QByteArray(ORVEL_VERSION) + "\r\n"))
        << proxy.request.toStdString();

    // A name in another script goes out in its ASCII form.
    TRecordingServer second;
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(second.serverPort()));
    // The literal is in two parts because a hex escape takes in every hex digit that follows:
    // joined, the c of "cher" would become part of the escape before it. The two bytes are the
    // UTF-8 form of one letter, which the xn-- name below encodes in ASCII.
    Fetch("http://b\xC3\xBC"
          "cher.example/x",
          200);
    qunsetenv("http_proxy");
    EXPECT_TRUE(
        second.request.startsWith("GET http://xn--bcher-kva.example/x HTTP/1.1\r\nHost: xn--bcher-kva.example\r\n"))
        << second.request.toStdString();
}

TEST(Transfer, CancelWinsWheneverItIsSeen)
{
    TLocalSite site;
    ASSERT_TRUE(site.IsRunning());
    const std::string url = ListingUrl(site.BaseUrl(), 0, 0);
    // Used by the three parts one after another. They check results and signals, not the body, so
    // what an earlier part left in it does not matter.
    TDownloadSTream stream;

    // Pressed before the transfer began: nothing is sent.
    {
        TTransfer before(stream, url, 200);
        bool headers = false;
        QObject::connect(&before, &TTransfer::headersAccepted, [&] { headers = true; });
        // Comes before RunToEnd, so the transfer has to remember it and still report an end when
        // it is run.
        before.Cancel();
        EXPECT_EQ(RunToEnd(before, 2000).kind, FailureKind::Cancelled);
        EXPECT_FALSE(before.IsStarted());
        EXPECT_FALSE(headers);
    }
    // After the last byte came, before the end was reported: the Cancel
    // still wins, and finished comes once.
    {
        TTransfer late(stream, url, 200);
        int finishedCount = 0;
        QObject::connect(&late, &TJob::finished, [&] { ++finishedCount; });
        // Keeps a further signal with done equal to total from cancelling again. Checked
        // afterwards, it also shows that this moment was reached, without which the rest would
        // prove nothing.
        bool cancelled = false;
        QObject::connect(&late, &TJob::progress, [&](qint64 done, qint64 total) {
            if (done == total && !cancelled) {
                cancelled = true;
                late.Cancel();
            }
        });
        EXPECT_EQ(RunToEnd(late, 5000).kind, FailureKind::Cancelled);
        EXPECT_TRUE(cancelled);
        // Lets a second finished that is still waiting in the event queue arrive, so that the
        // count would show it.
        QCoreApplication::processEvents();
        EXPECT_EQ(finishedCount, 1);
    }
    // Cancelled twice, and after it ended: nothing changes.
    {
        TTransfer done(stream, url, 200);
        EXPECT_EQ(RunToEnd(done).kind, FailureKind::None);
        done.Cancel();
        done.Cancel();
        EXPECT_EQ(done.Result().kind, FailureKind::None);
    }
}

// A proxy of the test's own: it answers every request itself, with a
// status of its own or one it says it passed on from the site (Via).
class TAnsweringProxy : public TCannedServer {
public:
    TAnsweringProxy(int status, const char* words, bool passedOn)
        : TCannedServer(QByteArray("HTTP/1.1 ") + QByteArray::number(status) + ' ' + words +
                        (passedOn ? "\r\nVia: 1.1 test-proxy" : "") +
                        "\r\nContent-Length: 5\r\nConnection: close\r\n\r\nproxy")
    {
    }
};

TEST(Transfer, ReasonsNameTheTrueCause)
{
    SetNetworkLimits({2, 1024, 60});
    TAnsweringProxy gateway(502, "Bad Gateway", false);
    TAnsweringProxy forbidden(403, "Forbidden", false);
    TAnsweringProxy passedOn(404, "Not Found", true);
    TCannedServer garbage("garbage\r\n\r\n");
    const QByteArray closed = "127.0.0.1:" + QByteArray::number(TLocalSite::UnusedPort());
    TLocalSite site({"--fault", "p=0=moved", "--fault", "p=1=drip", "--drip-ms", "300"});
    ASSERT_TRUE(site.IsRunning());
    struct Case {
        const char* what;
        QByteArray proxy; // http_proxy and https_proxy; empty: none
        std::string url;
        FailureKind kind;
        QString reason; // the reason begins so
        bool unreachable = false;
    };
    const std::string viaProxy = "http://orvel-site.invalid/db/x";
    const std::string secureViaProxy = "https://orvel-site.invalid/db/x";
    const Case cases[] = {
        {"a proxy that refuses", closed, viaProxy, FailureKind::ProxyRefused,
         "the proxy " + QString(closed) + " refused the connection"},
        {"an unknown proxy host", "no-such-proxy.invalid:3128", viaProxy, FailureKind::ProxyNotFound,
         "cannot find the proxy host no-such-proxy.invalid"},
        // A proxy passes a plain request on: what it answers stands for the
        // site's answer, and says which proxy it came through.
        {"a 502 through the proxy", gateway.Address(), viaProxy, FailureKind::Status,
         "the site answered 502 Bad Gateway for http://orvel-site.invalid/db/x through the proxy " +
             QString(gateway.Address())},
        {"the site's 404 passed on", passedOn.Address(), viaProxy, FailureKind::Status,
         "the site answered 404 Not Found for http://orvel-site.invalid/db/x through the proxy " +
             QString(passedOn.Address())},
        // A tunnel the proxy will not open is the proxy's own answer.
        {"the proxy's own 403 to a tunnel", forbidden.Address(), secureViaProxy, FailureKind::ProxyStatus,
         "the proxy " + QString(forbidden.Address()) + " answered 403 Forbidden"},
        {"the proxy's own 502 to a tunnel", gateway.Address(), secureViaProxy, FailureKind::ProxyStatus,
         "the proxy " + QString(gateway.Address()) + " answered 502 Bad Gateway"},
        {"a proxy that speaks no HTTP", garbage.Address(), viaProxy, FailureKind::ProxyError,
         "the proxy " + QString(garbage.Address()) + ": it did not answer in HTTP"},
        {"a redirect", "", ListingUrl(site.BaseUrl(), 0, 0), FailureKind::Status,
         "the site answered 301 Moved Permanently for " + QString::fromStdString(ListingUrl(site.BaseUrl(), 0, 0)) +
             ", to https://elsewhere.invalid/db/database.cgi?"},
        // A byte every 300 ms is never a silence of 2 s, and far too slow.
        {"a drip", "", ListingUrl(site.BaseUrl(), 0, 1), FailureKind::TooSlow,
         "the site sent less than 1,024 bytes a second for 3 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.what == std::string("a drip"))
            SetNetworkLimits({2, 1024, 3});
        if (!c.proxy.isEmpty()) {
            qputenv("http_proxy", "http://" + c.proxy);
            qputenv("https_proxy", "http://" + c.proxy);
        }
        qunsetenv("no_proxy");
        const FetchRun run = Fetch(c.url, 200);
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
        EXPECT_EQ(run.result.kind, c.kind) << run.Reason().toStdString();
        EXPECT_EQ(run.Reason().left(c.reason.size()), c.reason);
        // None of these is the site's silence.
        EXPECT_FALSE(run.result.SiteUnreachable());
    }
    SetNetworkLimits({});
}

// The slow lookup of a name: tests/support/slow_lookup.cpp, preloaded into
// this test, makes every name ending in ".slow.test" take 3 s.
TEST(Transfer, ASlowNameLookupIsToldApartFromASilentSite)
{
    ASSERT_NE(qgetenv("ORVEL_PRELOADED").indexOf("slow_lookup"), -1) << "the test runs with its lookup preloaded";
    SetNetworkLimits({1, 1024, 60});
    const FetchRun run = Fetch("http://site.slow.test/db/x", 200);
    EXPECT_EQ(run.result.kind, FailureKind::SlowLookup);
    EXPECT_EQ(run.Reason(), QString("looking up the name site.slow.test took longer than 1 s"));
    EXPECT_LT(run.ms, 2500);
    SetNetworkLimits({});

    // A Cancel while the name is looked up takes no longer than a Cancel
    // takes: the window's thread does not wait for the lookup to end.
    qint64 cancelMs = -1;
    const FetchRun cancelled = Fetch("http://other.slow.test/db/x", 200, [&](TTransfer& transfer) {
        QElapsedTimer timer;
        timer.start();
        transfer.Cancel();
        cancelMs = timer.elapsed();
    });
    EXPECT_EQ(cancelled.result.kind, FailureKind::Cancelled);
    EXPECT_GE(cancelMs, 0);
    EXPECT_LT(cancelMs, 500);
}

// A listener on ::1 whose backlog is full: a connection to it is never
// answered, as to an address whose route swallows packets.
class TBlackHole {
public:
    TBlackHole()
    {
        listener_ = socket(AF_INET6, SOCK_STREAM, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        socklen_t size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 0) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin6_port);
        // Connections that are never taken fill the queue; a SYN after them
        // is dropped.
        for (int i = 0; i < 3; ++i) {
            const int filler = socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(filler);
        }
    }
    ~TBlackHole()
    {
        for (const int filler : fillers_)
            close(filler);
        close(listener_);
    }
    quint16 Port() const { return port_; }

private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::vector<int> fillers_;
};

// A site whose name gives an IPv6 address that swallows packets first and
// a working IPv4 one second is reached at the second within a second, as
// curl starts the other family after a moment (the test's resolver,
// tests/support/slow_lookup.cpp, gives a ".twofold.test" name both).
TEST(Transfer, AHostWhoseFirstAddressSwallowsPacketsIsReachedAtItsSecond)
{
    ASSERT_NE(qgetenv("ORVEL_PRELOADED").indexOf("slow_lookup"), -1) << "the test runs with its lookup preloaded";
    TBlackHole hole;
    ASSERT_NE(hole.Port(), 0);
    QTcpServer site;
    ASSERT_TRUE(site.listen(QHostAddress::LocalHost, hole.Port())) << "127.0.0.1:" << hole.Port() << " is taken";
    QObject::connect(&site, &QTcpServer::newConnection, &site, [&] {
        while (QTcpSocket* socket = site.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nipv4");
            });
    });
    const FetchRun run = Fetch("http://site.twofold.test:" + std::to_string(hole.Port()) + "/", 200);
    EXPECT_EQ(run.result.kind, FailureKind::None) << run.Reason().toStdString();
    EXPECT_EQ(run.body, "ipv4");
    EXPECT_LT(run.ms, 1000);
}

// A web proxy that asks for Basic credentials and passes nothing on
// before it has them; it answers plain requests itself.
class TChallengingProxy : public QTcpServer {
public:
    TChallengingProxy()
    {
        AnswerEachRequest(*this, [this](QTcpSocket& socket, const QByteArray& head) {
            heads.push_back(head);
            if (head.contains("\r\nProxy-Authorization: Basic " + QByteArray("user:secret").toBase64() + "\r\n"))
                socket.write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\npassed");
            else
                socket.write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                             "realm=\"test\"\r\nContent-Length: 4\r\n\r\nwho?");
        });
    }
    std::vector<QByteArray> heads;
};

// A SOCKS 4 proxy that opens each connection to 127.0.0.1 at the port
// asked for, and keeps the ports it was asked for.
class TSocks4Proxy : public QTcpServer {
public:
    TSocks4Proxy()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = nextPendingConnection()) {
                auto* server = new QTcpSocket(client);
                auto request = std::make_shared<QByteArray>();
                connect(client, &QTcpSocket::readyRead, client, [this, client, server, request] {
                    if (server->state() == QAbstractSocket::ConnectedState) {
                        server->write(client->readAll());
                        return;
                    }
                    *request += client->readAll();
                    // Version 4, connect, port, address, a user name up to a NUL.
                    if (request->size() < 9 || request->indexOf('\0', 8) < 0)
                        return;
                    const quint16 port = static_cast<quint8>((*request)[2]) << 8 | static_cast<quint8>((*request)[3]);
                    ports.push_back(port);
                    const QByteArray rest = request->mid(request->indexOf('\0', 8) + 1);
                    connect(server, &QTcpSocket::connected, client, [client, server, rest] {
                        client->write(QByteArray("\x00\x5A\x00\x00\x00\x00\x00\x00", 8));
                        server->write(rest);
                    });
                    connect(server, &QTcpSocket::readyRead, client,
                            [client, server] { client->write(server->readAll()); });
                    server->connectToHost(QHostAddress::LocalHost, port);
                });
            }
        });
    }
    std::vector<quint16> ports;
};

// Proxies of every kind curl speaks, as the system names them: a web
// proxy that asks for credentials is given the ones its address holds,
// once it has asked; a SOCKS 4 proxy carries the request.
TEST(Transfer, ProxiesAreSpokenToAsTheSystemNamesThem)
{
    qunsetenv("no_proxy");
    TChallengingProxy challenging;
    qputenv("http_proxy", "http://user:secret@127.0.0.1:" + QByteArray::number(challenging.serverPort()));
    const FetchRun challenged = Fetch("http://orvel-site.invalid/db/x", 200);
    EXPECT_EQ(challenged.result.kind, FailureKind::None) << challenged.Reason().toStdString();
    EXPECT_EQ(challenged.body, "passed");
    // Asked first without credentials, then with them once challenged.
    ASSERT_EQ(challenging.heads.size(), 2u);
    EXPECT_FALSE(challenging.heads[0].contains("Proxy-Authorization"));
    EXPECT_TRUE(challenging.heads[1].startsWith("GET http://orvel-site.invalid/db/x HTTP/1.1\r\n"));
    // Wrong credentials: the proxy's refusal, in its own words.
    qputenv("http_proxy", "http://user:wrong@127.0.0.1:" + QByteArray::number(challenging.serverPort()));
    const FetchRun refused = Fetch("http://orvel-site.invalid/db/x", 200);
    EXPECT_EQ(refused.Reason(), "the proxy 127.0.0.1:" + QString::number(challenging.serverPort()) +
                                    " answered 407 Proxy Authentication Required");
    EXPECT_EQ(refused.body, "");

    TScriptedServer site({{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nsocks"}});
    TSocks4Proxy socks;
    qputenv("http_proxy", "socks4://127.0.0.1:" + QByteArray::number(socks.serverPort()));
    const FetchRun socksRun = Fetch(site.Url("/db/x"), 200);
    qunsetenv("http_proxy");
    EXPECT_EQ(socksRun.result.kind, FailureKind::None) << socksRun.Reason().toStdString();
    EXPECT_EQ(socksRun.body, "socks");
    EXPECT_EQ(socks.ports, std::vector<quint16>{site.serverPort()});
    ASSERT_EQ(site.requests.size(), 1u);
    EXPECT_TRUE(site.requests[0].startsWith("GET /db/x HTTP/1.1\r\n"));
}

// A stream that cannot grow past what the transfer reserves.
class TSmallStream : public TDownloadSTream {
protected:
    char* Reallocate(std::int32_t& newCapacity) override
    {
        // The limit is 2 MiB and 100 KiB, 2199552 bytes together. The check comes before the base
        // class is called, so a refused growth leaves the buffer as it was.
        if (newCapacity > 2097152 + 102400)
            throw TOrvelError("Out of memory while expanding memory stream");
        return TDownloadSTream::Reallocate(newCapacity);
    }
};

TEST(Transfer, ErrorWhileReceivingEndsTheTransfer)
{
    // The body announced and sent is 3 MiB, 946176 bytes more than the stream can hold, so the
    // error comes while bytes are being received.
    QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Length: 3145728\r\nConnection: close\r\n\r\n";
    answer += QByteArray(3145728, 'x');
    TCannedServer server(answer);
    TSmallStream stream;
    // The empty braces make an empty function, so Fetch sets no timer.
    const FetchRun run = Fetch(server.Url(), 200, {}, &stream);
    // The exception is thrown while the event loop is delivering data, and Qt does not support
    // exceptions passing through its signal handling. It has to be caught in the transfer and
    // become the result, with its message as the reason.
    EXPECT_EQ(run.result.kind, FailureKind::Error);
    EXPECT_EQ(run.Reason(), QString("Out of memory while expanding memory stream"));
}

} // namespace
} // namespace orvel
