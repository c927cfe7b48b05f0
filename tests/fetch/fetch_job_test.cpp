// The fetch job against the local site: the ranking answer, the link check
// and the archive, judged by the site's own generator; each fault ends it
// with its reason.

#include "fetch/fetch_job.h"

#include "net/download_stream.h"
#include "net/transfer.h"

#include "support/core_test_support.h"
#include "support/local_site.h"
#include "support/site_reference.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace orvel {
namespace {

// The site and the reference generator both get this same value, so the archives each of them
// makes can be compared byte for byte.
const QString kRows = QStringLiteral("3,0,0,0,0,0,0,0,0,0,0,0");

// Copies by explicit length, so zero bytes inside the archive do not end the string early. The
// archive is dereferenced unchecked: call it once the job has run.
std::string Bytes(const TFetchJob& job)
{
    return std::string(job.Archive()->Memory(), static_cast<std::size_t>(job.Archive()->GetSize()));
}

TEST(FetchJob, RankingThenTheArchiveTheCatalogueExpects)
{
    TLocalSite site({"--genre-rows", kRows});
    ASSERT_TRUE(site.IsRunning());
    QTemporaryDir folder;
    TSiteReference reference(folder.path(), kRows);
    // The number as the catalogue pads it; the file in other letter case.
    TFetchJob job(site.BaseUrl(), "   2", "M00002.LZH");
    QList<int> stages;
    qint64 announced = 0;
    // Connected before the run, since a stage that starts earlier would go unrecorded.
    QObject::connect(&job, &TFetchJob::stageStarted, [&](int stage) { stages << stage; });
    QObject::connect(&job, &TFetchJob::archiveAnnounced, [&](qint64 total) { announced = total; });
    EXPECT_EQ(RunToEnd(job).kind, FailureKind::None) << Reason(job.Result()).toStdString();
    // List equality checks the order too, and that neither stage is reported twice.
    EXPECT_EQ(stages, QList<int>({TFetchJob::RankingStage, TFetchJob::ArchiveStage}));
    const std::string archive = reference.Archive("m00002.lzh");
    // Two empty strings would compare equal, so an empty reference must stop the test here.
    ASSERT_FALSE(archive.empty());
    EXPECT_EQ(Bytes(job), archive);
    EXPECT_EQ(announced, static_cast<qint64>(archive.size()));
}

TEST(FetchJob, ASiteAtAnIPv6Address)
{
    // The ranking answer links to the archive at the same address.
    TLocalSite site({"--genre-rows", kRows, "--host", "::1"});
    ASSERT_TRUE(site.IsRunning());
    QTemporaryDir folder;
    TSiteReference reference(folder.path(), kRows);
    TFetchJob job(site.BaseUrl(), "1", "m00001.lzh");
    EXPECT_EQ(RunToEnd(job).kind, FailureKind::None) << Reason(job.Result()).toStdString();
    EXPECT_EQ(Bytes(job), reference.Archive("m00001.lzh"));
}

TEST(FetchJob, EachFaultOfTheSiteEndsItWithItsReason)
{
    // The first value is the wait in seconds that the stall case reads back as "no answer for 1
    // s". The limits outlast each job and hold for the whole table.
    SetNetworkLimits({1, 1024, 60});
    struct Case {
        const char* fault;
        FailureKind kind;
        const char* reason; // the reason begins so
    };
    // A 200 can fail as well: the welcome case expects Status. Slow is the counterpart of stall:
    // under the same limits it must still succeed.
    const Case cases[] = {
        {"dl=3=nolink", FailureKind::NoArchiveLink, "the site's answer holds no archive link"},
        {"dl=3=wronglink", FailureKind::LinkMismatch, "the archive's link does not match the piece"},
        {"dl=3=404", FailureKind::Status, "the site answered 404 Not Found for http://"},
        {"dl=3=500", FailureKind::Status, "the site answered 500 Internal Server Error for http://"},
        {"dl=3=close", FailureKind::CutShort, "the answer was cut short after "},
        {"m00003.lzh=404", FailureKind::Status, "the site answered 404 Not Found for http://"},
        {"m00003.lzh=close", FailureKind::CutShort, "the answer was cut short after "},
        {"m00003.lzh=stall", FailureKind::Stalled, "no answer for 1 s"},
        {"m00003.lzh=huge", FailureKind::TooLarge, "the answer is larger than the 2 GiB"},
        {"dl=3=welcome", FailureKind::Status, "the site answered 200 OK for http://"},
        {"m00003.lzh=slow", FailureKind::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The fault is a start argument, so each case needs a site of its own.
        TLocalSite site({"--genre-rows", kRows, "--fault", c.fault});
        ASSERT_TRUE(site.IsRunning());
        TFetchJob job(site.BaseUrl(), "3", "m00003.lzh");
        const TFailure result = RunToEnd(job);
        EXPECT_EQ(result.kind, c.kind) << Reason(result).toStdString();
        EXPECT_EQ(Reason(result).left(int(std::strlen(c.reason))), QString(c.reason));
    }
    // Puts the default limits back for the tests that run after this one.
    SetNetworkLimits({});
}

// A server of the test's own: the ranking (any path under /dlrank/)
// answers 302 with one link; anything else answers 200 with its own path,
// so a body tells which server was asked for what.
class TLinkingServer : public QTcpServer {
public:
    explicit TLinkingServer(QByteArray link = {}) : link_(std::move(link))
    {
        AnswerEachRequest(*this, [this](QTcpSocket& socket, const QByteArray& head) {
            const QByteArray path = head.left(head.indexOf("\r\n")).split(' ').value(1);
            paths.push_back(path);
            const QByteArray body = path.startsWith("/dlrank/") ? "<a href=\"" + link_ + "\">the piece</a>" : path;
            socket.write((path.startsWith("/dlrank/") ? "HTTP/1.1 302 Found" : "HTTP/1.1 200 OK") +
                         QByteArray("\r\nContent-Length: ") + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        });
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(serverPort()) + "/"; }
    QByteArray HostAndPort() const { return "127.0.0.1:" + QByteArray::number(serverPort()); }
    std::vector<QByteArray> paths;

private:
    QByteArray link_;
};

// The archive's link is read against the ranking's address, as a browser
// reads it: relative, protocol-relative and in any letter case of its
// scheme, each from the right server; a link to anything but the web is
// refused before anything is asked for.
TEST(FetchJob, TheLinkIsReadAgainstTheRankingsAddress)
{
    TLinkingServer archives;
    struct Case {
        const char* what;
        QByteArray link;
        bool fromArchives; // the archive comes from the second server
        QByteArray path;   // what that server is asked for
        FailureKind kind;
    };
    const Case cases[] = {
        {"absolute from the root", "/archives/m00003.lzh", false, "/archives/m00003.lzh", FailureKind::None},
        {"relative to the ranking", "../archives/m00003.lzh", false, "/archives/m00003.lzh", FailureKind::None},
        {"protocol-relative", "//" + archives.HostAndPort() + "/archives/m00003.lzh", true, "/archives/m00003.lzh",
         FailureKind::None},
        {"the scheme in capitals", "HTTP://" + archives.HostAndPort() + "/a/M00003.LZH", true, "/a/M00003.LZH",
         FailureKind::None},
        // A host no lookup finds: nothing may be asked of it, whatever reads it.
        {"another scheme", "ftp://orvel-archives.invalid/archives/m00003.lzh", true, "", FailureKind::LinkScheme},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLinkingServer ranking(c.link);
        archives.paths.clear();
        TFetchJob job(ranking.Base(), "3", "m00003.lzh");
        EXPECT_EQ(RunToEnd(job).kind, c.kind) << Reason(job.Result()).toStdString();
        const std::vector<QByteArray> expectedRanking = {"/dlrank/dlranklog.cgi?dl=3"};
        if (c.kind != FailureKind::None) {
            EXPECT_EQ(ranking.paths, expectedRanking);
            EXPECT_TRUE(archives.paths.empty());
            EXPECT_EQ(Reason(job.Result()),
                      "the archive's link " + QString(c.link) + " is not an http or https address");
            continue;
        }
        EXPECT_EQ(Bytes(job), c.path.toStdString());
        if (c.fromArchives) {
            EXPECT_EQ(ranking.paths, expectedRanking);
            EXPECT_EQ(archives.paths, std::vector<QByteArray>{c.path});
        } else {
            EXPECT_EQ(ranking.paths, (std::vector<QByteArray>{expectedRanking[0], c.path}));
            EXPECT_TRUE(archives.paths.empty());
        }
    }
}

TEST(FetchJob, CancelWinsInEitherStage)
{
    // This fault alone ends without failure, as the table above shows, so a Cancelled result must
    // come from the call below.
    TLocalSite site({"--genre-rows", kRows, "--fault", "m00003.lzh=slow"});
    ASSERT_TRUE(site.IsRunning());
    for (const int stage : {int(TFetchJob::RankingStage), int(TFetchJob::ArchiveStage)}) {
        SCOPED_TRACE(stage);
        TFetchJob job(site.BaseUrl(), "3", "m00003.lzh");
        int finished = 0;
        QObject::connect(&job, &TJob::finished, [&] { ++finished; });
        // Cancel is called from inside the job's own signal, so the job must bear being stopped
        // while it is still announcing a stage.
        QObject::connect(&job, &TFetchJob::stageStarted, [&](int started) {
            if (started == stage)
                job.Cancel();
        });
        EXPECT_EQ(RunToEnd(job).kind, FailureKind::Cancelled);
        // Up to 30 rounds of 10 ms, about 300 ms at most, let events still queued after the end
        // arrive; a second finished signal would show in the count.
        for (int i = 0; i < 30; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(finished, 1);
    }
}

} // namespace
} // namespace orvel
