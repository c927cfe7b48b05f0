// The fetch job against the local site: the ranking answer, the link check
// and the archive, judged by the site's own generator; each fault ends it
// with its reason.

#include "fetch/fetch_job.h"

#include "net/download_stream.h"
#include "net/http_client.h"

#include "support/core_test_support.h"
#include "support/local_site.h"
#include "support/site_reference.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>
#include <QTemporaryDir>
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
