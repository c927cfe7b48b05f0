// The catalogue update and an archive fetch from the local copy of the site,
// against the curl command line fetching the same URLs in the same run.
// bench/run starts the sites: $ORVEL_BENCH_SITE answers every request after
// 20 ms, as a real site's round trip would, $ORVEL_BENCH_SITE_FAST at once;
// both list 12 genres of 10 pages. $ORVEL_BENCH_BIG_PIECE is
// "<number> <file>" of a 20 MB archive that the fast site serves.

#include "bench_support.h"
#include "catalogue/site_urls.h"
#include "fetch/fetch_job.h"
#include "net/download_stream.h"
#include "update/update_job.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace orvel;

namespace {

constexpr int PagesPerGenre = 10;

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
    const char* site = std::getenv(state.range(0) ? "ORVEL_BENCH_SITE" : "ORVEL_BENCH_SITE_FAST");
    if (!site)
        state.SkipWithError("bench/run starts the local sites and sets ORVEL_BENCH_SITE(_FAST)");
    return site;
}

void BM_UpdateFromSite(benchmark::State& state)
{
    const char* site = SiteFor(state);
    if (!site)
        return;
    int records = 0;
    for (auto _ : state) {
        TUpdateJob job(site);
        if (!RunJob(job)) {
            state.SkipWithError("the update failed");
            return;
        }
        records = job.Records().Count();
    }
    state.counters["records"] = records;
}
BENCHMARK(BM_UpdateFromSite)->ArgName("delayed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlSameListingUrls(benchmark::State& state)
{
    const char* site = SiteFor(state);
    if (!site)
        return;
    std::vector<std::string> command = {"curl", "-s", "-f"};
    for (int genre = 0; genre < 12; ++genre)
        for (int page = 0; page < PagesPerGenre; ++page) {
            command.push_back(ListingUrl(site, genre, page));
            command.insert(command.end(), {"-o", "/dev/null"});
        }
    for (auto _ : state)
        if (!RunCommand(command)) {
            state.SkipWithError("curl failed (Debian package curl)");
            return;
        }
}
BENCHMARK(BM_CurlSameListingUrls)->ArgName("delayed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
