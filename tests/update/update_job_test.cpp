// The update job against the local site: every page of every genre in
// order, and each of the site's faults ending it with its reason.

#include "update/update_job.h"

#include "catalogue/site_urls.h"
#include "net/transfer.h"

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

// Popular has three pages, Movie one, Other two; the rest are empty.
const QString kRows = QStringLiteral("120,0,3,0,0,0,0,0,0,0,0,60");

// Holds what one run leaves behind, so a test can check it after the job itself is gone.
struct TUpdateRun {
    TFailure result;
    // One list for all the signals, so their order relative to each other can be compared too; a
    // last "finished" is added when the job ends.
    QStringList events; // "start G", "page G", "done G"
    int records = 0;
    std::vector<std::string> files;
};

// Runs one job against the given address until it ends. The handlers are connected before the run
// starts, so the first genre is not missed.
TUpdateRun Update(const std::string& base, const std::function<void(TUpdateJob&)>& during = {})
{
    TUpdateJob job(base);
    TUpdateRun run;
    QObject::connect(&job, &TUpdateJob::genreStarted, [&](int g) { run.events << QStringLiteral("start %1").arg(g); });
    QObject::connect(&job, &TUpdateJob::pageArrived, [&](int g) { run.events << QStringLiteral("page %1").arg(g); });
    QObject::connect(&job, &TUpdateJob::genreDone, [&](int g) { run.events << QStringLiteral("done %1").arg(g); });
    QObject::connect(&job, &TJob::finished, [&] { run.events << QStringLiteral("finished"); });
    if (during)
        QObject::connect(&job, &TUpdateJob::pageArrived, [&] { during(job); });
    run.result = RunToEnd(job);
    // Read whatever the result was: a failed run still reports the records parsed before its
    // failure.
    run.records = job.Records().Count();
    for (int i = 0; i < job.Records().Count(); ++i)
        run.files.emplace_back(job.Records().GetRecord(i).GetField(File));
    return run;
}

TEST(UpdateJob, EveryPageOfEveryGenreInOrderSortedByNumber)
{
    TLocalSite site({"--genre-rows", kRows});
    ASSERT_TRUE(site.IsRunning());
    QTemporaryDir folder;
    TSiteReference reference(folder.path(), kRows);
    // 120 + 3 + 60 rows from the three genres that have any.
    ASSERT_EQ(reference.Pieces().size(), 183u);

    const TUpdateRun run = Update(site.BaseUrl());
    EXPECT_EQ(run.result.kind, FailureKind::None) << Reason(run.result).toStdString();
    QStringList expected;
    for (int genre = 0; genre < 12; ++genre) {
        // The site puts 50 rows on a page: 120 rows make pages of 50, 50 and 20, and 60 rows make
        // 50 and 10. An empty genre still brings one page, so it too has a start, a page and a
        // done.
        const int pages = genre == 0 ? 3 : genre == 11 ? 2 : 1;
        expected << QStringLiteral("start %1").arg(genre);
        for (int p = 0; p < pages; ++p)
            expected << QStringLiteral("page %1").arg(genre);
        expected << QStringLiteral("done %1").arg(genre);
    }
    expected << "finished";
    EXPECT_EQ(run.events, expected);
    // The site's own generator: every piece, highest number first.
    ASSERT_EQ(run.files.size(), reference.Pieces().size());
    for (std::size_t i = 0; i < run.files.size(); ++i)
        EXPECT_EQ(QString::fromStdString(run.files[i]), reference.Pieces()[i].file) << i;
}

TEST(UpdateJob, ASiteAtAnIPv6Address)
{
    TLocalSite site({"--genre-rows", kRows, "--host", "::1"});
    ASSERT_TRUE(site.IsRunning());
    // An IPv6 host needs brackets in a URL, or its colons would run into the one before the port.
    // The 13 characters end just ahead of the port, which the test leaves open.
    ASSERT_EQ(site.BaseUrl().substr(0, 13), "http://[::1]:");
    const TUpdateRun run = Update(site.BaseUrl());
    EXPECT_EQ(run.result.kind, FailureKind::None) << Reason(run.result).toStdString();
    EXPECT_EQ(run.records, 183);
}

TEST(UpdateJob, EachFaultOfTheSiteEndsItWithItsReason)
{
    // These limits hold for all the cases below; the stalled case shows the first one in its
    // reason, "1 s".
    SetNetworkLimits({1, 1024, 60});
    const int unused = TLocalSite::UnusedPort();
    struct Case {
        const char* fault; // serve.py's --fault, none for the refused port
        FailureKind kind;
        const char* reason; // the reason begins so
        // Whole pages before the fault count. Pages are numbered from 0, so a fault at p=1 leaves
        // the 50 rows of genre 0's first page and one at p=2 leaves 100; 123 is genre 0's 120 rows
        // plus genre 2's 3.
        int records;        // parsed before the failure, or all
    };
    const Case cases[] = {
        {";p=1=404", FailureKind::Status, "the site answered 404 Not Found for http://", 50},
        {"equal3=%82%6E=500", FailureKind::Status, "the site answered 500 Internal Server Error for ", 123},
        {";p=2=close", FailureKind::CutShort, "the answer was cut short after ", 100},
        {";p=0=stall", FailureKind::Stalled, "no answer for 1 s", 0},
        {";p=1=huge", FailureKind::TooLarge, "the answer is larger than the 2 GiB", 50},
        {"database.cgi=welcome", FailureKind::NoListing, "the site's pages hold no catalogue listing", 0},
        {";p=1=slow", FailureKind::None, "", 183},
        {nullptr, FailureKind::Refused, "127.0.0.1:", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault ? c.fault : "refused");
        TLocalSite site(c.fault ? QStringList{"--genre-rows", kRows, "--fault", c.fault}
                                : QStringList{"--genre-rows", kRows});
        ASSERT_TRUE(site.IsRunning());
        const TUpdateRun run = Update(c.fault ? site.BaseUrl() : "http://127.0.0.1:" + std::to_string(unused) + "/");
        EXPECT_EQ(run.result.kind, c.kind) << Reason(run.result).toStdString();
        // Only the beginning is compared, as addresses and ports follow it. An empty reason
        // matches anything, so the slow case rests on its kind and its full 183 records.
        EXPECT_EQ(Reason(run.result).left(int(std::strlen(c.reason))), QString(c.reason));
        EXPECT_EQ(run.records, c.records);
        // A failure must also end the job with exactly one finished signal.
        EXPECT_EQ(run.events.count("finished"), 1);
    }
    // The limits outlive the test body, so the defaults are put back for tests that run later in
    // the same process.
    SetNetworkLimits({});
}

TEST(UpdateJob, CancelWinsAndNothingComesAfterIt)
{
    // In the middle of a page, and in the moment a page has arrived.
    TLocalSite site({"--genre-rows", kRows, "--delay-ms", "50"});
    ASSERT_TRUE(site.IsRunning());
    for (const bool atAPage : {false, true}) {
        SCOPED_TRACE(atAPage ? "at a page" : "mid-page");
        TUpdateJob job(site.BaseUrl());
        QStringList after;
        bool cancelled = false;
        QObject::connect(&job, &TUpdateJob::pageArrived, [&](int genre) {
            if (cancelled)
                after << QStringLiteral("page %1").arg(genre);
            else if (atAPage && genre == 0) {
                // Set before Cancel(), so that even a signal sent from inside that call would be
                // recorded as coming too late.
                cancelled = true;
                job.Cancel();
            }
        });
        QObject::connect(&job, &TUpdateJob::genreStarted, [&](int genre) {
            if (cancelled)
                after << QStringLiteral("start %1").arg(genre);
        });
        // The job is also the timer's context object: if it is destroyed first, the callback,
        // which uses it, never runs.
        if (!atAPage)
            QTimer::singleShot(120, &job, [&] {
                cancelled = true;
                job.Cancel();
            });
        EXPECT_EQ(RunToEnd(job).kind, FailureKind::Cancelled);
        // Keeps the event loop turning with the job still alive, so a late reply or queued signal
        // has the chance to reach the handlers above.
        for (int i = 0; i < 30; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(after.isEmpty()) << after.join(", ").toStdString();
        // The exact count depends on timing; fewer than all 183 shows the run was really stopped
        // early.
        EXPECT_LT(job.Records().Count(), 183);
    }
}

} // namespace
} // namespace orvel
