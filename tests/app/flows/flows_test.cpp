// The flows against jobs of the test's own, without a site or a window:
// what each flow shows, stores and marks for every way its jobs can end,
// and Cancels and answers that come at awkward moments.

#include "app/catalogue_state.h"
#include "app/flows/batch_fetch.h"
#include "app/flows/extract_flow.h"
#include "app/flows/fetch_flow.h"
#include "app/flows/flow.h"
#include "app/flows/flow_window.h"
#include "app/flows/job_factory.h"
#include "app/flows/update_flow.h"
#include "app/status_texts.h"
#include "catalogue/site_urls.h"
#include "fetch/fetch_job.h"
#include "fetch/store_piece_job.h"
#include "net/download_stream.h"
#include "update/update_job.h"

#include "support/core_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <map>
#include <optional>

namespace orvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string Line(const std::string& state, const std::string& number, const std::string& file)
{
    return state + ",,Title,Game,Anna,2008/01/02,\"  1:23\",\" 4\",\"  12,345\",\"" + number + "\"," + file + "\r\n";
}

void Write(const QString& path, const std::string& bytes)
{
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// Runs the event loop until done() holds, for at most 10 s.
bool Until(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

// What the flows ask of a window, noted; questions answered as the test says.
struct TFakeWindow : TFlowWindow {
    QStringList statuses; // "text | detail"
    QStringList told;
    QStringList errors;
    QStringList asked;
    QList<bool> yesByDefaults;
    QStringList shownJobs;
    std::vector<std::pair<std::string, QString>> piecesShown;
    int restores = 0;
    // The answer to the next question; none leaves it open (answer() later).
    std::optional<bool> answer;
    // Answers the open question; only the first answer counts, as in the
    // window's box.
    std::function<void(bool)> pendingAnswer;

    void ShowStatus(const TStatus& status) override
    {
        statuses << (status.detail.isEmpty() ? status.text : status.text + " | " + status.detail);
    }
    void Track(TJob&, TJobView view, const QString& text) override
    {
        shownJobs << (view == TJobView::UpdateDialog    ? QString("update dialog")
                      : view == TJobView::ArchiveDialog ? QString("fetch dialog")
                                                        : text);
    }
    std::function<void()> Ask(const QString& name, const QString& question, std::function<void(bool)> answerWith,
                              bool yesByDefault) override
    {
        yesByDefaults << yesByDefault;
        asked << name + ": " + question;
        auto once = std::make_shared<std::function<void(bool)>>(std::move(answerWith));
        const auto answerOnce = [once](bool yes) {
            if (auto answered = std::exchange(*once, nullptr))
                answered(yes);
        };
        if (answer)
            QTimer::singleShot(0, [a = *answer, answerOnce] { answerOnce(a); });
        else
            pendingAnswer = answerOnce;
        return [answerOnce] { answerOnce(false); };
    }
    void Tell(const QString& message, std::function<void()> closed) override
    {
        told << message;
        QTimer::singleShot(0, closed);
    }
    void ReportError(const QString& message) override { errors << message; }
    void RestoreDatabase() override { ++restores; }
    void ShowPiece(const std::string& file, const QString& folder) override { piecesShown.emplace_back(file, folder); }
};

// A job that ends as the test says, from the event loop, after doing what
// the test gives it to do.
class TScriptedJob : public TJob {
public:
    TScriptedJob(TFailure result, std::function<void()> work = {}, int delayMs = 0)
        : result_(std::move(result)), work_(std::move(work)), delayMs_(delayMs)
    {
    }

protected:
    void Run() override
    {
        QTimer::singleShot(delayMs_, this, [this] {
            if (stopped_)
                return;
            if (work_)
                work_();
            Finish(result_);
        });
    }
    // A cancelled job does nothing more, as a real one.
    void Stop() override { stopped_ = true; }

private:
    TFailure result_;
    std::function<void()> work_;
    int delayMs_;
    bool stopped_ = false;
};

class TFakeUpdateJob : public TUpdateJob {
public:
    TFakeUpdateJob(TFailure result, std::string records)
        : TUpdateJob("http://site/"), result_(std::move(result)), records_text_(std::move(records))
    {
    }

protected:
    void Run() override
    {
        QTimer::singleShot(0, this, [this] {
            records_.LoadFromText(records_text_);
            Finish(result_);
        });
    }

private:
    TFailure result_;
    std::string records_text_;
};

class TFakeFetchJob : public TFetchJob {
public:
    TFakeFetchJob(TFailure result, const std::string& file, int delayMs, bool& started)
        : TFetchJob("http://site/", "  3", file), result_(std::move(result)), delayMs_(delayMs), started_(started)
    {
        started_ = false;
    }

protected:
    void Run() override
    {
        started_ = true;
        QTimer::singleShot(delayMs_, this, [this] {
            Archive()->WriteAll("archive bytes", 13);
            Finish(result_);
        });
    }

private:
    TFailure result_;
    int delayMs_;
    bool& started_;
};

// Makes the jobs the test has set, and notes what was asked for.
struct TFakeJobs : TJobFactory {
    TFailure update, fetch, save, extract;
    // The fetch's or the extraction's end for one archive, where it differs.
    std::map<std::string, TFailure> fetchOf, extractOf;
    // Called with each job as it is made ("fetch m4.lzh", "save m4.lzh").
    std::function<void(const QString& made)> onMade;
    // How long the fetch, the save and the extraction take.
    int fetchMs = 0, saveMs = 0, extractMs = 0;
    std::string records;
    QStringList made;
    std::string savedBytes;
    // The last fetch job made has been started.
    bool lastFetchStarted = false;

    std::unique_ptr<TUpdateJob> Update(const std::string& url) override
    {
        made << QString::fromStdString("update " + url);
        return std::make_unique<TFakeUpdateJob>(update, records);
    }
    std::unique_ptr<TFetchJob> Fetch(const std::string& url, const std::string& number,
                                     const std::string& file) override
    {
        made << QString::fromStdString("fetch " + url + " " + number + " " + file);
        auto job = std::make_unique<TFakeFetchJob>(fetchOf.count(file) ? fetchOf[file] : fetch, file, fetchMs,
                                                   lastFetchStarted);
        if (onMade)
            onMade(QString::fromStdString("fetch " + file));
        return job;
    }
    std::unique_ptr<TJob> Save(std::shared_ptr<const TDownloadSTream> bytes, const QString& path,
                               const QString& name) override
    {
        made << "save " + QFileInfo(path).fileName() + " as " + name;
        savedBytes.assign(bytes->Memory(), static_cast<std::size_t>(bytes->GetSize()));
        // A save that worked leaves the archive, as the real one does.
        auto job = std::make_unique<TScriptedJob>(
            save,
            [this, path, bytes = savedBytes] {
                if (!save.Failed())
                    Write(path, bytes);
            },
            saveMs);
        if (onMade)
            onMade("save " + QFileInfo(path).fileName());
        return job;
    }
    std::unique_ptr<TJob> Extract(const QString& archive, const QString& folder) override
    {
        made << "extract " + QFileInfo(archive).fileName() + " into " + QFileInfo(folder).fileName();
        const std::string name = QFileInfo(archive).fileName().toStdString();
        auto job =
            std::make_unique<TScriptedJob>(extractOf.count(name) ? extractOf[name] : extract, nullptr, extractMs);
        if (onMade)
            onMade("extract " + QFileInfo(archive).fileName());
        return job;
    }
};

// A catalogue state in folders of its own, with a catalogue of pieces 1-4
// (2 on disk) loaded.
struct TFlowSetup {
    QTemporaryDir root;
    TCatalogueState state;
    TFakeWindow window;
    TFakeJobs jobs;
    TFlowRunner runner;
    TFlowSetup()
    {
        QDir().mkpath(root.filePath("config"));
        QDir().mkpath(root.filePath("data"));
        state.SetConfigDir(root.filePath("config"));
        state.SetDataDir(root.filePath("data"));
        Write(state.DatabaseFileName(), Line("", "   4", "m4.lzh") + Line("+", "   3", "m3.lzh") +
                                            Line("+", "   2", "m2.lzh") + Line("", "   1", "m1.lzh"));
        Write(state.LzhDir() + "m2.lzh", "old archive");
        state.Load();
        state.Restore();
    }
    QString Mark(const std::string& file) const
    {
        const int i = state.MasterDatabase().Find(File, file);
        return i < 0 ? QString("<none>")
                     : QString::fromStdString(std::string(state.MasterDatabase().GetRecord(i).GetField(State)));
    }
    // A piece of the catalogue, as a command takes it.
    TPiece Piece(const std::string& number, const std::string& file) const
    {
        TPiece piece = state.PieceOf(file);
        piece.number = number;
        return piece;
    }
    // Runs start through the runner and the event loop until the flow ended.
    bool RunFlow(TFlow& flow, const std::function<void()>& start)
    {
        if (!runner.Run(flow, start))
            return false;
        return Until([&] { return !runner.IsBusy(); });
    }
};

// Six pieces, two of which the catalogue has: 4 new, 1 gone (m1; m2 is
// kept, as it is on disk).
const std::string SixPieces = Line("", "  10", "m10.lzh") + Line("", "   9", "m9.lzh") + Line("", "   8", "m8.lzh") +
                              Line("", "   7", "m7.lzh") + Line("", "   4", "m4.lzh") + Line("", "   3", "m3.lzh");

TEST(UpdateFlow, EveryEndOfTheJob)
{
    const QString failed = "Update Orvel database !!! FAILED !!!.";
    struct Case {
        const char* what;
        TFailure result;
        std::string records;
        QStringList statuses;
    };
    const Case cases[] = {
        {"success",
         {},
         SixPieces,
         {"Updateing orvel database ...", "Now processing data. Wait for a while, please.",
          "Update Orvel database success. | 4 new pieces, 1 gone"}},
        {"a page failed",
         TFailure::Of(FailureKind::Status, "http://site/p", "Not Found", 404),
         "",
         {"Updateing orvel database ...", failed + " | the site answered 404 Not Found for http://site/p"}},
        {"no listing",
         TFailure::Of(FailureKind::NoListing),
         "",
         {"Updateing orvel database ...", failed + " | the site's pages hold no catalogue listing"}},
        {"cancelled",
         TFailure::Of(FailureKind::Cancelled),
         SixPieces,
         {"Updateing orvel database ...", failed + " | cancelled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFlowSetup s;
        const std::string before = s.state.MasterDatabase().ToText();
        s.jobs.update = c.result;
        s.jobs.records = c.records;
        // An archive fetched before the piece was in the catalogue.
        Write(s.state.LzhDir() + "m9.lzh", "archive");
        TUpdateFlow flow(s.window, s.state, s.jobs);
        ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start("http://site/"); }));
        EXPECT_EQ(s.window.statuses, c.statuses);
        EXPECT_THAT(s.window.shownJobs, ElementsAre("update dialog"));
        if (c.result.Failed()) {
            EXPECT_EQ(s.state.MasterDatabase().ToText(), before);
            EXPECT_FALSE(QFileInfo::exists(s.state.DataDir() + "orveldatabase.csv"));
            EXPECT_EQ(s.window.restores, 0);
        } else {
            // The marks carried over: a "+" piece stays, listed or not; m3's
            // mark went at start-up, as its archive is not on disk.
            EXPECT_EQ(s.state.MasterDatabase().Count(), 7);
            EXPECT_EQ(s.Mark("m3.lzh"), "");
            EXPECT_EQ(s.Mark("m2.lzh"), "+");
            // The marks follow the disk, whatever the old catalogue said.
            EXPECT_EQ(s.Mark("m9.lzh"), "+");
            EXPECT_EQ(s.Mark("m10.lzh"), "");
            EXPECT_EQ(s.Mark("m1.lzh"), "<none>");
            EXPECT_EQ(ReadFile(s.state.DatabaseFileName().toStdString()), s.state.MasterDatabase().ToText());
            EXPECT_EQ(ReadFile((s.state.DataDir() + "orveldatabase.csv").toStdString()),
                      s.state.MasterDatabase().ToText());
            EXPECT_EQ(s.window.restores, 1);
        }
    }
}

TEST(UpdateFlow, SavesThatFailChangeNothingButTheNewPiecesAreNoFailure)
{
    // The list of new pieces cannot be kept (a folder stands at its name):
    // the update is done all the same, and says so beside its success.
    {
        TFlowSetup s;
        ASSERT_TRUE(QDir().mkpath(s.state.NewPiecesFileName()));
        s.jobs.records = SixPieces;
        TUpdateFlow flow(s.window, s.state, s.jobs);
        ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start("http://site/"); }));
        ASSERT_EQ(s.window.statuses.size(), 3);
        EXPECT_EQ(s.window.statuses[2], "Update Orvel database success. | 4 new pieces, 1 gone; the new pieces are "
                                        "not kept: cannot write " +
                                            s.state.NewPiecesFileName() + ": a folder has that name");
        EXPECT_EQ(s.state.MasterDatabase().Count(), 7);
        EXPECT_EQ(ReadFile(s.state.DatabaseFileName().toStdString()), s.state.MasterDatabase().ToText());
        EXPECT_EQ(s.window.restores, 1);
        EXPECT_THAT(s.window.errors, IsEmpty());
    }
    // A catalogue file that cannot be written: the update fails with the
    // file and the system's reason, and nothing changes, on disk or in
    // memory.
    {
        TFlowSetup s;
        const std::string before = s.state.MasterDatabase().ToText();
        const std::string file = ReadFile(s.state.DatabaseFileName().toStdString());
        s.jobs.records = SixPieces;
        // The data directory has gone (a disk that was unplugged).
        ASSERT_TRUE(QDir(s.state.DataDir()).removeRecursively());
        TUpdateFlow flow(s.window, s.state, s.jobs);
        ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start("http://site/"); }));
        const QString why = "cannot write " + s.state.DataDir() + "orveldatabase.csv: its folder does not exist";
        EXPECT_EQ(s.window.statuses.last(), "Update Orvel database !!! FAILED !!!. | " + why);
        EXPECT_EQ(s.window.errors, QStringList{why});
        EXPECT_EQ(s.state.MasterDatabase().ToText(), before);
        EXPECT_EQ(ReadFile(s.state.DatabaseFileName().toStdString()), file);
        EXPECT_EQ(s.window.restores, 0);
    }
}

TEST(UpdateFlow, AMuchSmallerCatalogueIsTheUsersChoiceAnsweredLater)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TFlowSetup s;
        const std::string before = s.state.MasterDatabase().ToText();
        s.jobs.records = Line("", "   9", "m9.lzh");
        TUpdateFlow flow(s.window, s.state, s.jobs);
        ASSERT_TRUE(s.runner.Run(flow, [&] { flow.Start("http://site/"); }));
        // The question waits for the user; a Cancel now has no job to stop.
        ASSERT_TRUE(Until([&] { return bool(s.window.pendingAnswer); }));
        ASSERT_TRUE(s.window.pendingAnswer);
        flow.Cancel();
        EXPECT_TRUE(s.runner.IsBusy());
        EXPECT_EQ(s.window.asked.size(), 1);
        // The listing's own pieces are counted, not the downloaded one kept.
        EXPECT_TRUE(s.window.asked[0].startsWith("ReplaceCatalogueQuestion: The site's listing gives a catalogue of 1 "
                                                 "pieces; yours holds 4."))
            << s.window.asked[0].toStdString();
        s.window.pendingAnswer(yes);
        EXPECT_FALSE(s.runner.IsBusy());
        if (yes) {
            EXPECT_EQ(s.window.statuses.last(), "Update Orvel database success. | 1 new piece, 3 gone");
            EXPECT_EQ(s.state.MasterDatabase().Count(), 2); // m9, and m2 on disk
        } else {
            EXPECT_EQ(s.window.statuses.last(),
                      "Update Orvel database !!! FAILED !!!. | you chose to keep your catalogue of 4 pieces");
            EXPECT_EQ(s.state.MasterDatabase().ToText(), before);
        }
    }
}

TEST(UpdateFlow, AnUnusableAddressOrASilentDemoSite)
{
    {
        TFlowSetup s;
        TUpdateFlow flow(s.window, s.state, s.jobs);
        ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start("ftp://site/"); }));
        EXPECT_THAT(s.jobs.made, IsEmpty());
        ASSERT_EQ(s.window.statuses.size(), 1);
        EXPECT_TRUE(s.window.statuses[0].startsWith("Update Orvel database !!! FAILED !!!. | the site address "
                                                    "ftp://site/ is not usable"));
    }
    // Only the demo site's own silence leads to the site's setting.
    for (const std::string& url : {std::string(DefaultSiteBaseUrl), std::string("http://site/")}) {
        TFlowSetup s;
        s.jobs.update = TFailure::Of(FailureKind::Refused, "127.0.0.1:8642");
        TUpdateFlow flow(s.window, s.state, s.jobs);
        int offers = 0;
        QObject::connect(&flow, &TUpdateFlow::demoSiteSilent, [&] { ++offers; });
        ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start(url); }));
        EXPECT_EQ(offers, url == DefaultSiteBaseUrl ? 1 : 0) << url;
    }
}

TEST(FetchFlow, FetchSaveExtract)
{
    TFlowSetup s;
    TFetchFlow flow(s.window, s.state, s.jobs);
    QStringList marks;
    QObject::connect(&s.state, &TCatalogueState::rowChanged, [&](int row) {
        marks << QString::fromStdString(std::string(s.state.DisplayDatabase().GetRecord(row).GetField(State)));
    });
    ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start(s.Piece("   4", "m4.lzh"), false, "http://site/"); }));
    EXPECT_EQ(s.window.statuses, QStringList({"Downloading Muse data file ...", "Download m4.lzh success."}));
    EXPECT_EQ(s.jobs.made,
              QStringList({"fetch http://site/    4 m4.lzh", "save m4.lzh as m4.lzh", "extract m4.lzh into m4"}));
    EXPECT_EQ(s.jobs.savedBytes, "archive bytes");
    EXPECT_EQ(s.window.shownJobs, QStringList({"fetch dialog", "Saving m4.lzh"}));
    EXPECT_EQ(marks, QStringList({"@", "+"}));
    EXPECT_EQ(s.Mark("m4.lzh"), "+");
    ASSERT_EQ(s.window.piecesShown.size(), 1u);
    EXPECT_EQ(s.window.piecesShown[0].first, "m4.lzh");
    EXPECT_EQ(s.window.piecesShown[0].second, s.state.MusDir() + "m4");

    // On disk now: a second fetch does nothing at all; a forced one fetches.
    s.window.statuses.clear();
    s.jobs.made.clear();
    ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start(s.Piece("   4", "m4.lzh"), false, "http://site/"); }));
    EXPECT_THAT(s.window.statuses, IsEmpty());
    EXPECT_THAT(s.jobs.made, IsEmpty());
    ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start(s.Piece("   4", "m4.lzh"), true, "http://site/"); }));
    EXPECT_EQ(s.jobs.made.size(), 3);
}

// The one road of a fetched archive, for the single fetch and the batch:
// saved, said so, then extracted; a Cancel or a failure at either step.
TEST(StorePieceJob, SavesThenExtractsAndSaysWhichStepFailed)
{
    struct Case {
        const char* what;
        TFailure save, extract;
        bool cancelWhenSaved;
        bool saved;
        FailureKind kind;
        QStringList made;
    };
    const QStringList both = {"save m1.lzh as m1.lzh", "extract m1.lzh into m1"};
    const Case cases[] = {
        {"both work", {}, {}, false, true, FailureKind::None, both},
        {"the save fails",
         TFailure::Of(FailureKind::WriteFailed, "m1.lzh", "disk full"),
         {},
         false,
         false,
         FailureKind::WriteFailed,
         {"save m1.lzh as m1.lzh"}},
        {"the extraction fails",
         {},
         TFailure::Of(FailureKind::MemberDamaged),
         false,
         true,
         FailureKind::MemberDamaged,
         both},
        {"a Cancel once saved", {}, {}, true, true, FailureKind::Cancelled, {"save m1.lzh as m1.lzh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFlowSetup s;
        s.jobs.save = c.save;
        s.jobs.extract = c.extract;
        auto archive = std::make_shared<TDownloadSTream>();
        archive->WriteAll("bytes", 5);
        TStorePieceJob job(s.jobs, archive, s.state.PieceOf("m1.lzh"));
        QStringList steps;
        QObject::connect(&job, &TJob::stepped, [&](const QString& step) { steps << step; });
        int saved = 0;
        QObject::connect(&job, &TStorePieceJob::saved, [&] {
            ++saved;
            // The archive is in its place when the job says so.
            EXPECT_EQ(ReadFile((s.state.LzhDir() + "m1.lzh").toStdString()), "bytes");
            if (c.cancelWhenSaved)
                job.Cancel();
        });
        EXPECT_EQ(RunToEnd(job).kind, c.kind) << Reason(job.Result()).toStdString();
        EXPECT_EQ(job.Saved(), c.saved);
        EXPECT_EQ(saved, c.saved ? 1 : 0);
        EXPECT_EQ(s.jobs.made, c.made);
        EXPECT_EQ(steps.size(), c.made.size());
        EXPECT_EQ(QFileInfo::exists(s.state.LzhDir() + "m1.lzh"), c.saved);
    }
}

TEST(FetchFlow, EveryFailureSaysWhyAndTheMarkFollowsTheDisk)
{
    const QString failed = "Download m2.lzh !!! FAILED !!!.";
    struct Case {
        const char* what;
        TFailure fetch, save, extract;
        QStringList statuses; // after "Downloading Muse data file ..."
        bool told;            // the mismatch box
    };
    const Case cases[] = {
        {"mismatch",
         TFailure::Of(FailureKind::LinkMismatch),
         {},
         {},
         {failed + " | the archive's link does not match the piece"},
         true},
        {"no link",
         TFailure::Of(FailureKind::NoArchiveLink),
         {},
         {},
         {failed + " | the site's answer holds no archive link"},
         true},
        {"cut short",
         TFailure::Of(FailureKind::CutShort, {}, {}, 5000, 12000),
         {},
         {},
         {failed + " | the answer was cut short after 5,000 of 12,000 bytes"},
         false},
        {"cancelled", TFailure::Of(FailureKind::Cancelled), {}, {}, {failed + " | cancelled"}, false},
        {"disk full",
         {},
         TFailure::Of(FailureKind::WriteFailed, "m2.lzh", "disk full"),
         {},
         {failed + " | cannot write m2.lzh: disk full"},
         false},
        {"save cancelled", {}, TFailure::Of(FailureKind::Cancelled), {}, {failed + " | cancelled"}, false},
        {"damaged archive",
         {},
         {},
         TFailure::Of(FailureKind::MemberDamaged),
         {"Download m2.lzh success.", "Extract m2.lzh !!! FAILED !!!. | a member's CRC does not match"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFlowSetup s;
        s.jobs.fetch = c.fetch;
        s.jobs.save = c.save;
        s.jobs.extract = c.extract;
        TFetchFlow flow(s.window, s.state, s.jobs);
        // A forced fetch of a piece on disk: a failure keeps the old archive.
        ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start(s.Piece("   2", "m2.lzh"), true, "http://site/"); }));
        EXPECT_EQ(s.window.statuses, QStringList{"Downloading Muse data file ..."} + c.statuses);
        EXPECT_EQ(s.window.told,
                  c.told ? QStringList{"Database mismatch occurred.\r\nUpdate database, please!"} : QStringList());
        EXPECT_EQ(s.Mark("m2.lzh"), "+");
        const bool saved = !c.fetch.Failed() && !c.save.Failed();
        EXPECT_EQ(ReadFile((s.state.LzhDir() + "m2.lzh").toStdString()), saved ? "archive bytes" : "old archive");
        EXPECT_THAT(s.window.errors, IsEmpty());
    }
    // A piece that has no archive: a failure leaves no mark.
    TFlowSetup s;
    s.jobs.fetch = TFailure::Of(FailureKind::Refused, "site:80");
    TFetchFlow flow(s.window, s.state, s.jobs);
    ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start(s.Piece("   1", "m1.lzh"), false, "http://site/"); }));
    EXPECT_EQ(s.Mark("m1.lzh"), "");
    EXPECT_EQ(s.window.statuses.last(), "Download m1.lzh !!! FAILED !!!. | site:80 refused the connection");
}

TEST(FetchFlow, APieceWithAnUnsafeNameOrAnUnusableSiteSendsNothing)
{
    TFlowSetup s;
    TFetchFlow flow(s.window, s.state, s.jobs);
    ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start(s.Piece("   1", "../m1.lzh"), true, "http://site/"); }));
    ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start(s.Piece("   1", "m1.lzh"), true, "http://site"); }));
    EXPECT_THAT(s.jobs.made, IsEmpty());
    ASSERT_EQ(s.window.statuses.size(), 2);
    EXPECT_EQ(s.window.statuses[0], "Download ../m1.lzh !!! FAILED !!!. | ../m1.lzh is no plain file name");
    EXPECT_TRUE(s.window.statuses[1].startsWith("Download m1.lzh !!! FAILED !!!. | the site address http://site is "
                                                "not usable"));
    EXPECT_EQ(s.Mark("m1.lzh"), "");
}

TEST(FetchFlow, CancelWinsAtEveryStage)
{
    // The user's Cancel, as the dialog or the status bar sends it, while the
    // fetch job has not started, while the save runs, while the extraction runs.
    for (const char* stage : {"before the fetch", "saving", "extracting"}) {
        SCOPED_TRACE(stage);
        TFlowSetup s;
        // The stage the Cancel comes in takes a while.
        (std::string(stage) == "saving" ? s.jobs.saveMs : s.jobs.extractMs) = 5000;
        TFetchFlow flow(s.window, s.state, s.jobs);
        ASSERT_TRUE(s.runner.Run(flow, [&] { flow.Start(s.Piece("   1", "m1.lzh"), false, "http://site/"); }));
        if (std::string(stage) == "before the fetch") {
            // The dialog is up, and its job not started yet.
            flow.Cancel();
        } else {
            const QString waitFor = std::string(stage) == "saving" ? "save m1.lzh as m1.lzh" : "extract m1.lzh into m1";
            ASSERT_TRUE(Until([&] { return bool(s.jobs.made.contains(waitFor)); }));
            flow.Cancel();
        }
        ASSERT_TRUE(Until([&] { return bool(!s.runner.IsBusy()); }));
        ASSERT_FALSE(s.runner.IsBusy());
        if (std::string(stage) == "extracting") {
            EXPECT_EQ(s.window.statuses.last(), "Extract m1.lzh !!! FAILED !!!. | cancelled");
            EXPECT_EQ(s.Mark("m1.lzh"), "+");
        } else {
            EXPECT_EQ(s.window.statuses.last(), "Download m1.lzh !!! FAILED !!!. | cancelled");
            EXPECT_EQ(s.Mark("m1.lzh"), "");
            EXPECT_FALSE(QFileInfo::exists(s.state.LzhDir() + "m1.lzh"));
        }
        if (std::string(stage) == "before the fetch") {
            EXPECT_EQ(s.jobs.made, QStringList({"fetch http://site/    1 m1.lzh"}));
            EXPECT_FALSE(s.jobs.lastFetchStarted);
        }
    }
}

TEST(FlowRunner, OneFlowAtATime)
{
    TFlowSetup s;
    QList<bool> busy;
    QObject::connect(&s.runner, &TFlowRunner::busyChanged, [&](bool b) { busy << b; });
    TExtractFlow extract(s.window, s.jobs);
    TFetchFlow fetch(s.window, s.state, s.jobs);
    TUpdateFlow update(s.window, s.state, s.jobs);
    ASSERT_TRUE(s.runner.Run(fetch, [&] { fetch.Start(s.Piece("   1", "m1.lzh"), false, "http://site/"); }));
    // Refused while the fetch runs, without a word or a job.
    EXPECT_FALSE(s.runner.Run(update, [&] { update.Start("http://site/"); }));
    EXPECT_FALSE(s.runner.Run(extract, [&] { extract.Start(s.state.PieceOf("m2.lzh")); }));
    ASSERT_TRUE(Until([&] { return bool(!s.runner.IsBusy()); }));
    EXPECT_EQ(s.jobs.made.size(), 3);
    EXPECT_EQ(busy, QList<bool>({true, false}));
    // A command with nothing to do leaves the runner idle at once.
    busy.clear();
    ASSERT_TRUE(s.runner.Run(extract, [&] { extract.Start(s.state.PieceOf("m4.lzh")); }));
    EXPECT_FALSE(s.runner.IsBusy());
    EXPECT_EQ(busy, QList<bool>({true, false}));
}

TEST(ExtractFlow, ShowsThePieceHoweverItEnds)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fails" : "works");
        TFlowSetup s;
        if (fails)
            s.jobs.extract = TFailure::Of(FailureKind::NothingWritten);
        TExtractFlow flow(s.window, s.jobs);
        ASSERT_TRUE(s.RunFlow(flow, [&] { flow.Start(s.state.PieceOf("m2.lzh")); }));
        EXPECT_EQ(s.window.statuses,
                  fails ? QStringList{"Extract m2.lzh !!! FAILED !!!. | no member could be written safely"}
                        : QStringList());
        ASSERT_EQ(s.window.piecesShown.size(), 1u);
        EXPECT_EQ(s.window.piecesShown[0].second, s.state.MusDir() + "m2");
    }
}

// The shown list is the catalogue of pieces 1-4, m2 on disk.
struct TBatchSetup : TFlowSetup {
    TBatchFetchFlow flow{window, state, jobs};
    TBatchSetup() { window.answer = true; }
    // Starts the batch in the background and runs it to its end.
    bool RunBatch()
    {
        if (!runner.RunInBackground(flow, [&] { flow.Start("http://site/"); }))
            return false;
        return Until([&] { return runner.Background() == nullptr; });
    }
    QStringList FailureLines() const
    {
        QStringList lines;
        for (const TBatchFailure& f : flow.Failures())
            lines << QString::fromStdString(f.piece.file) + ": " + Reason(f.failure);
        return lines;
    }
};

TEST(BatchFetch, EachShownPieceNotOnDiskInTurnAndFailuresDoNotStopTheRest)
{
    TBatchSetup s;
    s.jobs.fetchOf["m3.lzh"] = TFailure::Of(FailureKind::Status, "http://site/dl?3", "Not Found", 404);
    s.jobs.extractOf["m1.lzh"] = TFailure::Of(FailureKind::MemberDamaged);
    QStringList done;
    QObject::connect(&s.flow, &TBatchFetchFlow::pieceDone, [&](const QString& file) { done << file; });
    ASSERT_TRUE(s.RunBatch());

    // Asked once, Yes the default, with the count and the catalogue's sizes.
    EXPECT_THAT(s.window.asked,
                ElementsAre("FetchShownPiecesQuestion: Fetch 3 pieces (37 KB) that are not on disk yet?"));
    EXPECT_THAT(s.window.yesByDefaults, ElementsAre(true));
    EXPECT_THAT(s.window.shownJobs, ElementsAre("Fetching"));
    // In the list's order, each as a single fetch: m2 is on disk already. A
    // piece's archive is stored while the next piece is fetched.
    EXPECT_EQ(s.jobs.made,
              QStringList({"fetch http://site/    4 m4.lzh", "save m4.lzh as m4.lzh", "fetch http://site/    3 m3.lzh",
                           "extract m4.lzh into m4", "fetch http://site/    1 m1.lzh", "save m1.lzh as m1.lzh",
                           "extract m1.lzh into m1"}));
    EXPECT_EQ(done, QStringList({"m3.lzh", "m4.lzh", "m1.lzh"}));
    EXPECT_EQ(s.window.statuses, QStringList({"Fetched 1 of 3 pieces; 2 failed"}));
    EXPECT_EQ(s.FailureLines(), QStringList({"m3.lzh: the site answered 404 Not Found for http://site/dl?3",
                                             "m1.lzh: a member's CRC does not match"}));
    // A failed fetch leaves nothing; an archive that does not extract is on
    // disk, as after a single fetch.
    EXPECT_EQ(s.Mark("m4.lzh"), "+");
    EXPECT_EQ(s.Mark("m3.lzh"), "");
    EXPECT_FALSE(QFileInfo::exists(s.state.LzhDir() + "m3.lzh"));
    EXPECT_EQ(s.Mark("m1.lzh"), "+");

    // Again: only m3 is missing now; a No sends nothing.
    s.window.asked.clear();
    s.window.statuses.clear();
    s.jobs.made.clear();
    s.window.answer = false;
    ASSERT_TRUE(s.RunBatch());
    EXPECT_THAT(s.window.asked,
                ElementsAre("FetchShownPiecesQuestion: Fetch 1 piece (13 KB) that is not on disk yet?"));
    EXPECT_THAT(s.jobs.made, IsEmpty());
    EXPECT_THAT(s.window.statuses, IsEmpty());
    // With every shown piece on disk there is nothing to ask.
    Write(s.state.LzhDir() + "m3.lzh", "archive");
    s.window.asked.clear();
    ASSERT_TRUE(s.RunBatch());
    EXPECT_THAT(s.window.asked, IsEmpty());
    EXPECT_EQ(s.window.statuses, QStringList({"Every shown piece is on disk already."}));
}

TEST(BatchFetch, AFailureThatWouldFailEveryPieceEndsTheBatch)
{
    const TFailure cases[] = {
        TFailure::Of(FailureKind::Refused, "site:80"),
        TFailure::Of(FailureKind::Stalled, {}, {}, 30),
        TFailure::Of(FailureKind::ProxyStatus, "proxy:3128", "Forbidden", 403),
    };
    for (const TFailure& failure : cases) {
        SCOPED_TRACE(Reason(failure).toStdString());
        TBatchSetup s;
        s.jobs.fetch = failure;
        ASSERT_TRUE(s.RunBatch());
        EXPECT_EQ(s.jobs.made, QStringList({"fetch http://site/    4 m4.lzh"}));
        EXPECT_EQ(s.window.statuses, QStringList({"Fetched 0 of 3 pieces; stopped | " + Reason(failure)}));
        EXPECT_EQ(s.Mark("m4.lzh"), "");
    }
}

TEST(BatchFetch, EveryPieceIsStoredWhenTheDiskIsSlowerThanTheSite)
{
    TBatchSetup s;
    s.jobs.saveMs = s.jobs.extractMs = 30;
    ASSERT_TRUE(s.RunBatch());
    EXPECT_EQ(s.window.statuses, QStringList({"Fetched 3 of 3 pieces"}));
    for (const std::string file : {"m4.lzh", "m3.lzh", "m1.lzh"}) {
        EXPECT_EQ(s.Mark(file), "+") << file;
        EXPECT_TRUE(s.jobs.made.contains(QString::fromStdString("extract " + file + " into " + file.substr(0, 2))))
            << file;
    }
    // A fetched archive waits for the one before it, and the next fetch
    // waits for both: never two archives in memory beside the one stored.
    EXPECT_LT(s.jobs.made.indexOf("save m4.lzh as m4.lzh"), s.jobs.made.indexOf("fetch http://site/    3 m3.lzh"));
    EXPECT_LT(s.jobs.made.indexOf("extract m4.lzh into m4"), s.jobs.made.indexOf("fetch http://site/    1 m1.lzh"));
}

TEST(BatchFetch, APieceFetchedBeforeTheBatchEndsIsStoredWhole)
{
    // m4 is being stored when m3's fetch stalls: m4 is finished, m1 never
    // asked for.
    TBatchSetup s;
    s.jobs.fetchOf["m3.lzh"] = TFailure::Of(FailureKind::Stalled, {}, {}, 30);
    s.jobs.saveMs = s.jobs.extractMs = 50;
    ASSERT_TRUE(s.RunBatch());
    EXPECT_EQ(s.window.statuses, QStringList({"Fetched 1 of 3 pieces; stopped | no answer for 30 s"}));
    EXPECT_EQ(s.Mark("m4.lzh"), "+");
    EXPECT_TRUE(s.jobs.made.contains("extract m4.lzh into m4"));
    EXPECT_TRUE(s.jobs.made.filter("m1.lzh").isEmpty());
    EXPECT_EQ(s.Mark("m3.lzh"), "");
}

TEST(BatchFetch, CancelAtAnyStageLeavesThePieceUnderWayAsASingleFetchWould)
{
    struct Case {
        const char* cancelAt; // the job the Cancel follows
        const char* mark;     // m1's mark afterwards
    };
    // m4 is done before m1 starts; m1's saved archive stays, as after a
    // single fetch whose extraction was cancelled.
    const Case cases[] = {{"fetch m1.lzh", ""}, {"save m1.lzh", ""}, {"extract m1.lzh", "+"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelAt);
        TBatchSetup s;
        s.jobs.fetchOf["m3.lzh"] = TFailure::Of(FailureKind::LinkMismatch);
        // m4 is stored while m3 is fetched.
        s.jobs.fetchMs = 150;
        s.jobs.saveMs = s.jobs.extractMs = 50;
        s.jobs.onMade = [&](const QString& made) {
            if (made == c.cancelAt)
                QTimer::singleShot(0, [&] { s.flow.Cancel(); });
        };
        ASSERT_TRUE(s.RunBatch());
        EXPECT_EQ(s.window.statuses, QStringList({"Fetched 1 of 3 pieces; cancelled"}));
        EXPECT_EQ(s.Mark("m4.lzh"), "+");
        EXPECT_EQ(s.Mark("m1.lzh"), c.mark);
        EXPECT_EQ(QFileInfo::exists(s.state.LzhDir() + "m1.lzh"), QString(c.mark) == "+");
        EXPECT_EQ(s.jobs.made.filter("m1.lzh").size(), QString(c.cancelAt).startsWith("fetch")  ? 1
                                                       : QString(c.cancelAt).startsWith("save") ? 2
                                                                                                : 3);
    }
}

TEST(BatchFetch, ACancelWhileTheQuestionIsOpenWinsOverALaterYes)
{
    TBatchSetup s;
    s.window.answer.reset();
    ASSERT_TRUE(s.runner.RunInBackground(s.flow, [&] { s.flow.Start("http://site/"); }));
    ASSERT_TRUE(s.window.pendingAnswer);
    s.flow.Cancel();
    s.window.pendingAnswer(true);
    EXPECT_EQ(s.runner.Background(), nullptr);
    EXPECT_THAT(s.jobs.made, IsEmpty());
    EXPECT_THAT(s.window.shownJobs, IsEmpty());
}

TEST(FlowRunner, ABatchRunsBesideOneForegroundFlowAtATime)
{
    TBatchSetup s;
    s.jobs.saveMs = 200;
    ASSERT_TRUE(s.runner.RunInBackground(s.flow, [&] { s.flow.Start("http://site/"); }));
    ASSERT_TRUE(Until([&] { return !s.jobs.made.isEmpty(); }));
    EXPECT_EQ(s.runner.Background(), &s.flow);
    EXPECT_FALSE(s.runner.IsBusy());
    EXPECT_THAT(s.flow.Where().toStdString(), ::testing::MatchesRegex("[1-3] of 3"));
    // A second batch is refused; a foreground flow runs beside it.
    TBatchFetchFlow second(s.window, s.state, s.jobs);
    EXPECT_FALSE(s.runner.RunInBackground(second, [&] { second.Start("http://site/"); }));
    TExtractFlow extract(s.window, s.jobs);
    EXPECT_TRUE(s.runner.Run(extract, [&] { extract.Start(s.state.PieceOf("m2.lzh")); }));
    EXPECT_TRUE(s.runner.IsBusy());
    EXPECT_FALSE(s.runner.RunInBackground(second, [&] { second.Start("http://site/"); }));
    ASSERT_TRUE(Until([&] { return !s.runner.IsBusy() && !s.runner.Background(); }));
    EXPECT_EQ(s.flow.Where(), "");
}

} // namespace
} // namespace orvel
