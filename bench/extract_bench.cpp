// Extracting a downloaded archive: ExtractArchive against bsdtar (libarchive's
// own command-line tool, run as a child process) on the same archive, about
// 20 MiB of pieces compressed with -lh5-. Make the archive with
//   python3 tools/make_lzh_fixtures.py --bench OUT.lzh
// and point ORVEL_BENCH_LZH at it.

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

const char* BenchArchive(benchmark::State& state)
{
    const char* path = std::getenv("ORVEL_BENCH_LZH");
    if (path == nullptr || !fs::is_regular_file(path)) {
        state.SkipWithError("ORVEL_BENCH_LZH must name the archive made by "
                            "python3 tools/make_lzh_fixtures.py --bench OUT.lzh");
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

void BM_ExtractArchive(benchmark::State& state)
{
    const char* archive = BenchArchive(state);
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
BENCHMARK(BM_ExtractArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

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

} // namespace
