// Extracting a downloaded archive: ExtractArchive against bsdtar (libarchive's
// own command-line tool, run as a child process) on the same archive, about
// 20 MiB of pieces compressed with -lh5-, and against the lhasa tool on a
// -lh1- archive of 2 MiB from lhasa's own test archives; and the time one
// typical piece of about 20 KB takes. bench/run makes the archives:
//   ORVEL_BENCH_LZH    python3 tools/make_lzh_fixtures.py --bench OUT.lzh
//   ORVEL_BENCH_PIECE  python3 tools/make_lzh_fixtures.py --piece OUT.lzh
//   ORVEL_BENCH_LH1    lengths/lh1-2m.lzh of scripts/fetch-peer-archives
// Also the time to refuse a 23 KB archive that announces 4.7 GB, and how
// long a cancel takes to take effect in an extraction of 200 MiB; the
// generators write those archives into a temporary folder when they run.

#include "bench_support.h"
#include "fetch/unlha_archive.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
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

// Archives the generators write once per run: the 23 KB MorphOS-style
// archive of 4.7 GB of zeros, and 200 MiB to extract and cancel.
class GeneratedArchives {
public:
    static const GeneratedArchives& Get()
    {
        static const GeneratedArchives archives;
        return archives;
    }
    bool Ready() const { return ready_; }
    fs::path Path(const std::string& name) const { return root_ / name; }

private:
    GeneratedArchives()
    {
        std::string pattern = (fs::temp_directory_path() / "orvel-generated-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        const fs::path tools = fs::path(ORVEL_FIXTURES_DIR).parent_path().parent_path() / "tools";
        ready_ = RunCommand(
                     {"python3", (tools / "make_hostile_archives.py").string(), "--huge", (root_ / "huge").string()}) &&
                 RunCommand({"python3", (tools / "make_lzh_fixtures.py").string(), "--large",
                             (root_ / "large").string(), "--size", std::to_string(200 << 20), "--stored"});
    }
    ~GeneratedArchives() { fs::remove_all(root_); }

    fs::path root_;
    bool ready_ = false;
};

// A 23 KB archive whose one member announces 423,624,704 bytes (4.7 GB in
// its 64-bit size header), as MorphOS LHA writes a file of zeros: refused
// from its header, nothing written.
void BM_RefuseArchiveThatAnnouncesTooMuch(benchmark::State& state)
{
    const GeneratedArchives& archives = GeneratedArchives::Get();
    if (!archives.Ready()) {
        state.SkipWithError("the generators did not run (python3)");
        return;
    }
    const std::string archive = archives.Path("huge/morphos_huge.lzh").string();
    const Destination dest;
    for (auto _ : state) {
        if (ExtractLzh(archive, dest.Path().string()) != UnlhaTooLarge || dest.Bytes() != 0) {
            state.SkipWithError("not refused, or something was written");
            return;
        }
    }
    state.counters["archive_bytes"] = static_cast<double>(fs::file_size(archive));
}
BENCHMARK(BM_RefuseArchiveThatAnnouncesTooMuch)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the moment the asker sets cancel, 32 MiB into the 200 MiB member,
// until ExtractLzh has returned and removed what it wrote. Arg 0: -lh5-
// through libarchive; 1: the same through liblhasa; 2: stored (-lh0-),
// 200 MiB read from the archive.
void BM_CancelTakesEffect(benchmark::State& state)
{
    const GeneratedArchives& archives = GeneratedArchives::Get();
    if (!archives.Ready()) {
        state.SkipWithError("the generators did not run (python3)");
        return;
    }
    const char* const names[] = {"large/large.lzh", "large/lhasa/large.lzh", "large/stored.lzh"};
    const std::string archive = archives.Path(names[state.range(0)]).string();
    const Destination dest;
    for (auto _ : state) {
        TExtractControl control;
        std::atomic<int> result{-1};
        std::thread worker([&] { result = ExtractLzh(archive, dest.Path().string(), 1ull << 30, &control); });
        while (control.written.load() < (32u << 20) && result.load() < 0)
            std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        control.cancel = true;
        worker.join();
        const auto end = std::chrono::steady_clock::now();
        if (result != UnlhaCancelled || dest.Bytes() != 0) {
            state.SkipWithError("the extraction was not cancelled, or left files");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_CancelTakesEffect)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
