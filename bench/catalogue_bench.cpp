// Catalogue file and container benchmarks over a large generated catalogue.
// bench/compare_catalogue.py makes the file, runs these and compares the
// load with Python's csv module on the same file.

#include "catalogue/catalogue_db.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

using namespace orvel;

namespace {

// The catalogue to measure: $ORVEL_BENCH_CATALOGUE, made by
// tools/gen_catalogue.py.
const char* CataloguePath()
{
    return std::getenv("ORVEL_BENCH_CATALOGUE");
}

// Each benchmark here calls this first, because file_size and Loaded need the file to be there.
// The null test must stay ahead of exists, which cannot build a path from a null pointer.
bool HaveCatalogue(benchmark::State& state)
{
    if (CataloguePath() && std::filesystem::exists(CataloguePath()))
        return true;
    state.SkipWithError("set ORVEL_BENCH_CATALOGUE to a file made by tools/gen_catalogue.py");
    return false;
}

// Loaded on the first call and kept until the process ends, so the benchmarks that share it pay
// for one load. It is handed out as const: those that need to change records work on a copy.
const TOrvelDatabase& Loaded()
{
    static TOrvelDatabase db = [] {
        TOrvelDatabase d;
        d.LoadFromFile(CataloguePath());
        return d;
    }();
    return db;
}

long ResidentBytes()
{
    // The second number in statm is the resident set, counted in pages, hence the multiplication
    // by the page size. A file that cannot be opened or read gives 0.
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

void BM_CatalogueLoad(benchmark::State& state)
{
    if (!HaveCatalogue(state))
        return;
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(CataloguePath()));
    TOrvelDatabase db;
    for (auto _ : state) {
        db.LoadFromFile(CataloguePath());
        benchmark::DoNotOptimize(db.Count());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["records"] = db.Count();
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);

// Resident memory a loaded catalogue takes, as a multiple of its file size.
void BM_CatalogueLoadMemory(benchmark::State& state)
{
    if (!HaveCatalogue(state))
        return;
    const double bytes = static_cast<double>(std::filesystem::file_size(CataloguePath()));
    double ratio = 0;
    for (auto _ : state) {
        // Hands freed heap pages back to the system before the first reading. Otherwise the load
        // could reuse pages that are already resident, and the growth would come out too small.
        malloc_trim(0);
        const long before = ResidentBytes();
        auto db = std::make_unique<TOrvelDatabase>();
        db->LoadFromFile(CataloguePath());
        // Drops what the load itself freed, so the second reading counts what the database keeps.
        // db must still be alive here.
        malloc_trim(0);
        // A 10 MB file that adds 25 MB of resident memory gives 2.5.
        ratio = static_cast<double>(ResidentBytes() - before) / bytes;
        benchmark::DoNotOptimize(db->Count());
    }
    state.counters["rss_per_file_byte"] = ratio;
}
BENCHMARK(BM_CatalogueLoadMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CatalogueSave(benchmark::State& state)
{
    if (!HaveCatalogue(state))
        return;
    const std::string out = std::filesystem::temp_directory_path() / "orvel-bench-save.csv";
    for (auto _ : state)
        Loaded().SaveToFile(out);
    // The size is that of the saved file, so it has to be read before the file is removed.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(out)));
    std::filesystem::remove(out);
}
BENCHMARK(BM_CatalogueSave)->Unit(benchmark::kMillisecond);

void BM_CatalogueAssign(benchmark::State& state)
{
    if (!HaveCatalogue(state))
        return;
    TOrvelDatabase copy;
    for (auto _ : state) {
        copy.Assign(Loaded());
        benchmark::DoNotOptimize(copy.Count());
    }
}
BENCHMARK(BM_CatalogueAssign)->Unit(benchmark::kMillisecond);

// A fresh download merged with the previous catalogue: one in twenty pieces
// has left the listing, and the previous catalogue carries marks.
void BM_CatalogueMergeStates(benchmark::State& state)
{
    if (!HaveCatalogue(state))
        return;
    TOrvelDatabase previous;
    previous.Assign(Loaded());
    // Marks records 0, 7, 14 and so on.
    for (int i = 0; i < previous.Count(); i += 7)
        previous.GetRecord(i).SetField(State, "+");
    TOrvelDatabase fresh;
    for (auto _ : state) {
        // The merge changes fresh, so it is rebuilt for each pass with the clock stopped.
        state.PauseTiming();
        fresh.Clear();
        // Leaves out records 3, 23, 43 and so on, and clears State in the copies, so that marks
        // can come only from previous. Record 63 is both marked and left out, so the merge also
        // meets marked pieces that are gone.
        for (int i = 0; i < Loaded().Count(); ++i)
            if (i % 20 != 3) {
                auto r = TOrvelDBRecord::CloneRecord(Loaded().GetRecord(i));
                r->SetField(State, "");
                fresh.Add(std::move(r));
            }
        state.ResumeTiming();
        fresh.MergeStates(previous);
        benchmark::DoNotOptimize(fresh.Count());
    }
}
BENCHMARK(BM_CatalogueMergeStates)->Unit(benchmark::kMillisecond);

void BM_CatalogueSortByTitle(benchmark::State& state)
{
    if (!HaveCatalogue(state))
        return;
    TOrvelDatabase db;
    bool ascending = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the records back in file order; without this, later passes would sort a list that
        // is already sorted.
        db.Assign(Loaded());
        state.ResumeTiming();
        db.Sort(Title, ascending);
        // Odd passes sort upwards and even ones downwards, so the reported time is a mean of both.
        ascending = !ascending;
    }
}
BENCHMARK(BM_CatalogueSortByTitle)->Unit(benchmark::kMillisecond);

} // namespace
