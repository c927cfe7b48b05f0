// Parsing one listing page of fifty rows, as the update does for every page.

#include "catalogue/catalogue_db.h"
#include "update/listing_parser.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace orvel;

namespace {

// Reads the page into memory once and then parses it again and again, so that disk reads stay out
// of the time.
void BM_ParseListingPage(benchmark::State& state)
{
    std::ifstream in(std::string(ORVEL_FIXTURES_DIR) + "/listing/fifty.html", std::ios::binary);
    const std::string page(std::istreambuf_iterator<char>(in), {});
    // A fixed date, so that every run parses with the same input.
    const TCalendarDate today{2026, 12, 17};
    TOrvelDatabase db;
    for (auto _ : state) {
        // Without this, rows of earlier passes could remain in the count.
        db.Clear();
        benchmark::DoNotOptimize(ParseListingPage(page, 0, db, today));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
    state.counters["rows"] = db.Count();
}
BENCHMARK(BM_ParseListingPage)->Unit(benchmark::kMicrosecond);

} // namespace
