// The catalogue update and an archive fetch from the local copy of the site,
// against the curl command line fetching the same URLs in the same run.
// bench/run starts the sites: $ORVEL_BENCH_SITE answers every request after
// 20 ms, as a real site's round trip would, $ORVEL_BENCH_SITE_FAST at once;
// both list 12 genres of 500 rows (6,000 records, 120 pages).
// $ORVEL_BENCH_SITE_LARGE and $ORVEL_BENCH_SITE_LARGE_FAST are the same with
// 12 genres of 8,334 rows (100,008 records, 2,004 pages).
// $ORVEL_BENCH_BIG_PIECE is "<number> <file>" of a 20 MB archive that the
// fast site serves. The work after an update (marks carried over, the new
// and gone pieces counted, the catalogue replaced and saved, the list
// restored) is measured apart, on the window's thread, at 100,000 records.

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "app/status_texts.h"
#include "app/flows/job_factory.h"
#include "app/flows/update_flow.h"
#include "bench_support.h"
#include "catalogue/site_urls.h"
#include "fetch/fetch_job.h"
#include "net/download_stream.h"
#include "update/forms/DlDataDlg.h"
#include "update/update_job.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

using namespace orvel;

namespace {

// The sites' sizes, as bench/run starts them.
constexpr int SmallGenreRows = 500;
constexpr int LargeGenreRows = 8334;
constexpr int RowsPerPage = 50;

int GenreRows(benchmark::State& state)
{
    return state.range(1) ? LargeGenreRows : SmallGenreRows;
}

// Runs a job on the event loop until it has finished; true when it did
// what it was asked.
bool RunJob(TJob& job)
{
    QEventLoop loop;
    QObject::connect(&job, &TJob::finished, &loop, &QEventLoop::quit);
    job.Start();
    loop.exec();
    return !job.Result().Failed();
}

const char* SiteFor(benchmark::State& state)
{
    static constexpr const char* names[2][2] = {{"ORVEL_BENCH_SITE_FAST", "ORVEL_BENCH_SITE"},
                                                {"ORVEL_BENCH_SITE_LARGE_FAST", "ORVEL_BENCH_SITE_LARGE"}};
    const char* site = std::getenv(names[state.range(1) ? 1 : 0][state.range(0) ? 1 : 0]);
    if (!site)
        state.SkipWithError("bench/run starts the local sites and sets ORVEL_BENCH_SITE(_LARGE)(_FAST)");
    return site;
}

// CPU seconds of this process (every thread: Qt receives on a thread of
// its own) and of its waited-for children.
double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& v) { return static_cast<double>(v.tv_sec) + v.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void SetCpuCounters(benchmark::State& state, double cpuSeconds, int records)
{
    const double runs = static_cast<double>(state.iterations());
    state.counters["records"] = records;
    state.counters["cpu_ms"] = cpuSeconds / runs * 1e3;
    state.counters["cpu_us_per_record"] = records > 0 ? cpuSeconds / runs / records * 1e6 : 0;
}

// Args: delayed (the site answers after 20 ms), large (100,008 records).
void UpdateArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"delayed", "large"});
    for (int large : {0, 1})
        for (int delayed : {0, 1})
            b->Args({delayed, large});
}

void BM_UpdateFromSite(benchmark::State& state)
{
    const char* site = SiteFor(state);
    if (!site)
        return;
    int records = 0;
    double cpu = 0;
    for (auto _ : state) {
        TUpdateJob job(site);
        const double before = ProcessCpuSeconds();
        const bool done = RunJob(job);
        cpu += ProcessCpuSeconds() - before;
        if (!done) {
            state.SkipWithError("the update failed");
            return;
        }
        records = job.Records().Count();
    }
    SetCpuCounters(state, cpu, records);
}
BENCHMARK(BM_UpdateFromSite)->Apply(UpdateArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU a record at 100,008 records against 6,000, from updates taken in turn
// (each round: three of 6,000, whose median counts, then one of 100,008),
// so that the machine's speed, which drifts from one benchmark to the
// next, is the same for both. growth: the median of the 100,008-record
// figures over that of the 6,000-record ones.
void BM_UpdateCpuGrowth(benchmark::State& state)
{
    const char* small = std::getenv("ORVEL_BENCH_SITE_FAST");
    const char* large = std::getenv("ORVEL_BENCH_SITE_LARGE_FAST");
    if (!small || !large) {
        state.SkipWithError("bench/run starts the local sites and sets ORVEL_BENCH_SITE(_LARGE)_FAST");
        return;
    }
    // CPU microseconds a record of one update of site.
    const auto perRecord = [](const char* site) {
        TUpdateJob job(site);
        const double before = ProcessCpuSeconds();
        const bool done = RunJob(job);
        const double cpu = ProcessCpuSeconds() - before;
        return done && job.Records().Count() > 0 ? cpu / job.Records().Count() * 1e6 : -1.0;
    };
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> smallFigures, largeFigures;
    for (auto _ : state) {
        std::vector<double> round;
        for (int i = 0; i < 3; ++i)
            round.push_back(perRecord(small));
        smallFigures.push_back(median(round));
        largeFigures.push_back(perRecord(large));
        if (smallFigures.back() < 0 || largeFigures.back() < 0) {
            state.SkipWithError("an update failed");
            return;
        }
    }
    state.counters["us_per_record_6k"] = median(smallFigures);
    state.counters["us_per_record_100k"] = median(largeFigures);
    state.counters["growth"] = median(largeFigures) / median(smallFigures);
}
BENCHMARK(BM_UpdateCpuGrowth)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same job shown in the window's update dialog, as a user sees it: its
// labels change as genres and pages arrive. Timed from the job's start (the
// dialog waits 100 ms on screen before it) to its end.
void BM_UpdateInDialog(benchmark::State& state)
{
    const char* site = SiteFor(state);
    if (!site)
        return;
    int records = 0;
    double cpu = 0;
    TDownloadDatabaseDialog dialog;
    // The window's thread's worst wait between two ticks of a 1 ms timer
    // while the update runs: how long the window cannot repaint or react.
    qint64 worst = 0;
    for (auto _ : state) {
        TUpdateJob job(site);
        QEventLoop loop;
        QElapsedTimer clock;
        double before = 0;
        QTimer tick;
        tick.setInterval(1);
        qint64 last = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        QObject::connect(&job, &TUpdateJob::genreStarted, [&](int genre) {
            if (genre == 0) {
                clock.start();
                last = 0;
                tick.start();
                before = ProcessCpuSeconds();
            }
        });
        QObject::connect(&job, &TJob::finished, &loop, &QEventLoop::quit);
        dialog.Execute(job);
        // As the flow starts it, once the dialog is on screen.
        QTimer::singleShot(100, &job, &TJob::Start);
        loop.exec();
        tick.stop();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        cpu += ProcessCpuSeconds() - before;
        if (job.Result().Failed()) {
            state.SkipWithError("the update failed");
            return;
        }
        records = job.Records().Count();
    }
    SetCpuCounters(state, cpu, records);
    state.counters["worst_delay_ms"] = static_cast<double>(worst) / 1e6;
}
BENCHMARK(BM_UpdateInDialog)
    ->Args({0, 1})
    ->ArgNames({"delayed", "large"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_CurlSameListingUrls(benchmark::State& state)
{
    const char* site = SiteFor(state);
    if (!site)
        return;
    const int pages = (GenreRows(state) + RowsPerPage - 1) / RowsPerPage;
    std::vector<std::string> command = {"curl", "-s", "-f"};
    for (int genre = 0; genre < 12; ++genre)
        for (int page = 0; page < pages; ++page) {
            command.push_back(ListingUrl(site, genre, page));
            command.insert(command.end(), {"-o", "/dev/null"});
        }
    double cpu = 0;
    for (auto _ : state) {
        const double before = ChildrenCpuSeconds();
        if (!RunCommand(command)) {
            state.SkipWithError("curl failed (Debian package curl)");
            return;
        }
        cpu += ChildrenCpuSeconds() - before;
    }
    SetCpuCounters(state, cpu, 12 * GenreRows(state));
}
BENCHMARK(BM_CurlSameListingUrls)->Apply(UpdateArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The update's records, made once: what a job would have downloaded.
class TReadyUpdateJob : public TUpdateJob {
public:
    TReadyUpdateJob(const TOrvelDatabase& records, QElapsedTimer& clock)
        : TUpdateJob("http://127.0.0.1:1/"), ready_(records), clock_(clock)
    {
    }

protected:
    void Run() override
    {
        records_.Assign(ready_);
        clock_.start();
        Finish({});
    }

private:
    const TOrvelDatabase& ready_;
    QElapsedTimer& clock_;
};

class TBenchWindow : public TFlowWindow {
public:
    explicit TBenchWindow(TCatalogueState& state) : state_(state) {}
    void ShowStatus(const TStatus&) override {}
    void Track(TJob&, TJobView, const QString&) override {}
    std::function<void()> Ask(const QString&, const QString&, std::function<void(bool)> answer, bool) override
    {
        answer(true);
        return [] {};
    }
    void Tell(const QString&, std::function<void()> closed) override { closed(); }
    void ReportError(const QString&) override {}
    void RestoreDatabase() override { state_.Restore(); }
    void ShowPiece(const std::string&, const QString&) override {}

private:
    TCatalogueState& state_;
};

class TReadyJobs : public TJobFactory {
public:
    TReadyJobs(const TOrvelDatabase& records, QElapsedTimer& clock) : records_(records), clock_(clock) {}
    std::unique_ptr<TUpdateJob> Update(const std::string&) override
    {
        return std::make_unique<TReadyUpdateJob>(records_, clock_);
    }

private:
    const TOrvelDatabase& records_;
    QElapsedTimer& clock_;
};

// From the job's end to the flow's: what the window's thread does after a
// 100,000-record update against a catalogue of the 95,000 before it (every
// twentieth piece new, a few hundred archives on disk).
void BM_AfterUpdate(benchmark::State& state)
{
    const char* catalogue = std::getenv("ORVEL_BENCH_CATALOGUE");
    if (!catalogue) {
        state.SkipWithError("bench/run sets ORVEL_BENCH_CATALOGUE");
        return;
    }
    TOrvelDatabase downloaded;
    downloaded.LoadFromFile(catalogue);
    downloaded.Sort(Number, false);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("config"));
    QDir().mkpath(dir.filePath("data/lzh"));
    TOrvelDatabase previous;
    for (int i = 0; i < downloaded.Count(); ++i)
        if (i % 20 != 0) {
            previous.Add(TOrvelDBRecord::CloneRecord(downloaded.GetRecord(i)));
            if (i % 300 == 1)
                previous.GetRecord(previous.Count() - 1).SetField(State, StateMarks[StateDownloaded]);
        }
    for (int i = 0; i < downloaded.Count(); i += 300)
        std::ofstream(dir.filePath("data/lzh/").toStdString() + std::string(downloaded.GetRecord(i).GetField(File)));
    int records = 0;
    for (auto _ : state) {
        TCatalogueState catalogueState;
        catalogueState.SetConfigDir(dir.filePath("config"));
        catalogueState.SetDataDir(dir.filePath("data"));
        previous.SaveToFile(catalogueState.DatabaseFileName().toStdString());
        catalogueState.Load();
        TBenchWindow window(catalogueState);
        QElapsedTimer clock;
        TReadyJobs jobs(downloaded, clock);
        TUpdateFlow flow(window, catalogueState, jobs);
        QEventLoop loop;
        double seconds = 0;
        QObject::connect(&flow, &TFlow::finished, [&] {
            seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            loop.quit();
        });
        flow.Start("http://127.0.0.1:1/");
        loop.exec();
        state.SetIterationTime(seconds);
        records = catalogueState.MasterDatabase().Count();
    }
    state.counters["records"] = records;
}
BENCHMARK(BM_AfterUpdate)->Unit(benchmark::kMillisecond)->UseManualTime();

bool BigPiece(benchmark::State& state, std::string& number, std::string& file)
{
    const char* piece = std::getenv("ORVEL_BENCH_BIG_PIECE");
    if (!piece || !std::getenv("ORVEL_BENCH_SITE_FAST")) {
        state.SkipWithError("bench/run sets ORVEL_BENCH_BIG_PIECE and ORVEL_BENCH_SITE_FAST");
        return false;
    }
    std::istringstream(piece) >> number >> file;
    return true;
}

void BM_FetchArchive(benchmark::State& state)
{
    std::string number, file;
    if (!BigPiece(state, number, file))
        return;
    const std::string saved = std::filesystem::temp_directory_path() / "orvel-bench-fetch.lzh";
    const std::string base = std::getenv("ORVEL_BENCH_SITE_FAST");
    for (auto _ : state) {
        TFetchJob job(base, number, file);
        if (!RunJob(job)) {
            state.SkipWithError("the fetch failed");
            return;
        }
        job.Archive()->SaveToFile(saved);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(saved)));
    std::filesystem::remove(saved);
}
BENCHMARK(BM_FetchArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same two requests: the ranking answer, then the archive into a file.
void BM_CurlArchive(benchmark::State& state)
{
    std::string number, file;
    if (!BigPiece(state, number, file))
        return;
    const std::string base = std::getenv("ORVEL_BENCH_SITE_FAST");
    const std::string saved = std::filesystem::temp_directory_path() / "orvel-bench-curl.lzh";
    for (auto _ : state)
        if (!RunCommand({"curl", "-s", "-f", "-o", "/dev/null", RankingUrl(base, number), "-o", saved,
                         base + "archives/" + file})) {
            state.SkipWithError("curl failed");
            return;
        }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(saved)));
    std::filesystem::remove(saved);
}
BENCHMARK(BM_CurlArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
