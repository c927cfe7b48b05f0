// Fetching 500 shown pieces in one batch from the local site that answers
// every request after 20 ms ($ORVEL_BENCH_SITE, started by bench/run),
// against curl making the same 1,000 requests (each piece's ranking answer,
// then its archive into a file) one after another in one process.

#include "app/catalogue_state.h"
#include "app/flows/batch_fetch.h"
#include "app/flows/job_factory.h"
#include "bench_support.h"
#include "catalogue/site_urls.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

using namespace orvel;

namespace {

// The catalogue rows, the curl command and the check on the fetched count all use this number, so
// both benchmarks ask for the same pieces.
constexpr int BatchPieces = 500;

// Pads the number to five digits: 7 gives m00007.lzh, ten characters and a terminator, which fits
// the buffer.
std::string FileOf(int number)
{
    char name[16];
    std::snprintf(name, sizeof name, "m%05d.lzh", number);
    return name;
}

// A catalogue of pieces 1 to 500 of the site, none on disk.
struct TBatchData {
    // Declared first and so destroyed last: the folder outlives the state whose paths lie inside
    // it.
    QTemporaryDir root;
    TCatalogueState state;
    std::vector<TPiece> pieces;

    TBatchData()
    {
        QDir().mkpath(root.filePath("config"));
        QDir().mkpath(root.filePath("data"));
        state.SetConfigDir(root.filePath("config"));
        state.SetDataDir(root.filePath("data"));
        std::ofstream catalogue(state.DatabaseFileName().toStdString(), std::ios::binary);
        for (int n = BatchPieces; n >= 1; --n) {
            char number[16];
            std::snprintf(number, sizeof number, "%4d", n);
            catalogue << ",,\"t\",Popular,Anna,2008/01/02,\"  1:23\",\" 4\",\"  1,234\",\"" << number << "\","
                      << FileOf(n) << "\r\n";
        }
        // Closing flushes the buffered rows; without it Load could read a file cut short.
        catalogue.close();
        state.Load();
        state.Restore();
        for (int i = 0; i < state.MasterDatabase().Count(); ++i)
            pieces.push_back(state.PieceOf(state.MasterDatabase().GetRecord(i)));
    }
    // Nothing on disk again, for the next run.
    void Clear()
    {
        QDir(state.LzhDir()).removeRecursively();
        QDir(state.MusDir()).removeRecursively();
        QDir().mkpath(state.LzhDir());
        QDir().mkpath(state.MusDir());
    }
};

// SkipWithError does not leave the calling function, so a caller must return on null before it
// uses the site.
const char* SlowSite(benchmark::State& state)
{
    const char* site = std::getenv("ORVEL_BENCH_SITE");
    if (!site)
        state.SkipWithError("bench/run starts the local site and sets ORVEL_BENCH_SITE");
    return site;
}

void BM_BatchFetch500(benchmark::State& state)
{
    const char* site = SlowSite(state);
    if (!site)
        return;
    TBatchData data;
    TJobFactory jobs;
    for (auto _ : state) {
        // Emptying the folders is kept off the clock, while building the job below is timed with
        // the fetch.
        state.PauseTiming();
        data.Clear();
        state.ResumeTiming();
        TBatchFetchJob job(data.pieces, site, jobs);
        QEventLoop loop;
        // Connected before Start so that the signal is not missed. quit has no effect on a loop
        // that is not yet running, so the job has to finish from within exec.
        QObject::connect(&job, &TJob::finished, &loop, &QEventLoop::quit);
        job.Start();
        loop.exec();
        // A job can end without failing and still have fetched fewer pieces; such a short batch
        // must not count as a timing.
        if (job.Result().Failed() || job.Fetched() != BatchPieces) {
            state.SkipWithError("the batch did not fetch every piece");
            return;
        }
    }
    state.counters["pieces"] = BatchPieces;
}
BENCHMARK(BM_BatchFetch500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CurlBatchUrls(benchmark::State& state)
{
    const char* site = SlowSite(state);
    if (!site)
        return;
    QTemporaryDir folder;
    std::vector<std::string> command = {"curl", "-s", "-f"};
    // Each piece adds six arguments, two URLs each with its own -o, so 500 pieces make 3,000 after
    // the first three. The list is built before the timed loop.
    for (int n = BatchPieces; n >= 1; --n) {
        command.insert(command.end(), {RankingUrl(site, std::to_string(n)), "-o", "/dev/null"});
        // Nothing is put between the site and the path, so the variable's value has to end in a
        // slash.
        command.insert(command.end(), {std::string(site) + "archives/" + FileOf(n), "-o",
                                       folder.filePath(QString::fromStdString(FileOf(n))).toStdString()});
    }
    for (auto _ : state)
        if (!RunCommand(command)) {
            state.SkipWithError("curl failed (Debian package curl)");
            return;
        }
}
BENCHMARK(BM_CurlBatchUrls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
