// Extracting a downloaded archive: ExtractArchive against bsdtar (libarchive's
// own command-line tool, run as a child process) on the same archive, about
// 20 MiB of pieces compressed with -lh5-, and against the lhasa tool on a
// -lh1- archive of 2 MiB from lhasa's own test archives; and the time one
// typical piece of about 20 KB takes. bench/run makes the archives:
//   ORVEL_BENCH_LZH    python3 tools/make_lzh_fixtures.py --bench OUT.lzh
//   ORVEL_BENCH_PIECE  python3 tools/make_lzh_fixtures.py --piece OUT.lzh
//   ORVEL_BENCH_LH1    lengths/lh1-2m.lzh of scripts/fetch-peer-archives

#include "bench_support.h"
#include "fetch/unlha_archive.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace orvel;

namespace {

namespace fs = std::filesystem;

const char* BenchArchive(benchmark::State& state, const char* variable = "ORVEL_BENCH_LZH")
{
    const char* path = std::getenv(variable);
    if (path == nullptr || !fs::is_regular_file(path)) {
        state.SkipWithError((std::string(variable) + " must name its archive (bench/run sets it)").c_str());
        return nullptr;
    }
    return path;
}

// A destination emptied before every timed extraction.
class Destination {
public:
    Destination()
    {
        std::string pattern = (fs::temp_directory_path() / "orvel-extract-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~Destination() { fs::remove_all(root_); }
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    const fs::path& Path() const { return root_; }
    void Empty() const
    {
        for (const auto& item : fs::directory_iterator(root_))
            fs::remove_all(item.path());
    }
    std::int64_t Bytes() const
    {
        std::int64_t total = 0;
        for (const auto& item : fs::recursive_directory_iterator(root_))
            if (item.is_regular_file())
                total += static_cast<std::int64_t>(item.file_size());
        return total;
    }

private:
    fs::path root_;
};

// Arg 0: the 20 MiB -lh5- archive (libarchive decodes it); 1: the -lh1-
// archive (liblhasa); 2: a typical piece.
const char* const ExtractArchives[] = {"ORVEL_BENCH_LZH", "ORVEL_BENCH_LH1", "ORVEL_BENCH_PIECE"};

void BM_ExtractArchive(benchmark::State& state)
{
    const char* archive = BenchArchive(state, ExtractArchives[state.range(0)]);
    if (archive == nullptr)
        return;
    const Destination dest;
    for (auto _ : state) {
        state.PauseTiming();
        dest.Empty();
        state.ResumeTiming();
        if (!ExtractArchive(archive, dest.Path().string())) {
            state.SkipWithError("ExtractArchive failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * dest.Bytes());
}
BENCHMARK(BM_ExtractArchive)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole command, start-up included, as a user running it would see.
void BM_BsdtarExtract(benchmark::State& state)
{
    const char* archive = BenchArchive(state);
    if (archive == nullptr)
        return;
    const Destination dest;
    if (!RunCommand({"bsdtar", "--version"})) {
        state.SkipWithError("bsdtar not found (Debian package libarchive-tools)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        dest.Empty();
        state.ResumeTiming();
        if (!RunCommand({"bsdtar", "-xf", archive, "-C", dest.Path().string()})) {
            state.SkipWithError("bsdtar failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * dest.Bytes());
}
BENCHMARK(BM_BsdtarExtract)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lhasa tool on the -lh1- archive, start-up included.
void BM_LhasaExtract(benchmark::State& state)
{
    const char* archive = BenchArchive(state, "ORVEL_BENCH_LH1");
    if (archive == nullptr)
        return;
    const Destination dest;
    for (auto _ : state) {
        state.PauseTiming();
        dest.Empty();
        state.ResumeTiming();
        if (!RunCommand({"lhasa", "xqfw=" + dest.Path().string(), archive})) {
            state.SkipWithError("lhasa failed (Debian package lhasa)");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * dest.Bytes());
}
BENCHMARK(BM_LhasaExtract)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
