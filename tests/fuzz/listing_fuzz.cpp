// The web listing reader on any page, and the date reader on short texts.
#include "catalogue/catalogue_db.h"
#include "base/orvel_error.h"
#include "fuzz_check.h"
#include "update/listing_parser.h"
#include "update/short_date.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace orvel;

namespace {

// Fixed, so a finding reproduces on any day.
constexpr TCalendarDate kToday{2024, 6, 15};

bool IsFormattedDate(std::string_view s)
{
    if (s.size() != 10 || s[4] != '/' || s[7] != '/')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

void CheckShortDate(std::string_view text)
{
    TCalendarDate date;
    try {
        date = ReadShortDate(text, kToday);
    } catch (const TOrvelError&) {
        return;
    }
    FUZZ_CHECK(date.year >= 1 && date.year <= 9999);
    FUZZ_CHECK(date.month >= 1 && date.month <= 12);
    FUZZ_CHECK(date.day >= 1 && date.day <= 31);
    // The written form reads back as the same date.
    const std::string written = FormatDate(date);
    FUZZ_CHECK(IsFormattedDate(written));
    FUZZ_CHECK(ReadShortDate(written, kToday) == date);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    if (size <= 32)
        CheckShortDate(page);

    // The genre comes from the length, so the fixture pages seed as they are.
    const int genre = static_cast<int>(size % GenreNames.size());
    TOrvelDatabase db;
    try {
        // The quick look the update takes before parsing agrees with the parser.
        FUZZ_CHECK(ParseListingPage(page, genre, db, kToday) == ListingHasNextPage(page));
    } catch (const TOrvelError&) {
        // A bad date cell ends the page; the rows before it stay.
    }
    for (int i = 0; i < db.Count(); ++i) {
        const TOrvelDBRecord& r = db.GetRecord(i);
        FUZZ_CHECK(r.GetField(Genre) == GenreNames[static_cast<std::size_t>(genre)]);
        FUZZ_CHECK(r.GetField(State).empty());
        FUZZ_CHECK(IsFormattedDate(r.GetField(Date)));
        FUZZ_CHECK(r.GetField(Time).size() >= 6);
        FUZZ_CHECK(r.GetField(Member).size() >= 2);
        FUZZ_CHECK(r.GetField(Size).size() >= 8);
        FUZZ_CHECK(r.GetField(Number).size() >= 4);
    }
    // The records become the catalogue file: it must load back unchanged.
    const std::string saved = db.ToText();
    TOrvelDatabase back;
    back.LoadFromText(saved);
    FUZZ_CHECK(back.Count() == db.Count());
    for (int i = 0; i < db.Count(); ++i)
        for (int f = 0; f < FieldCount; ++f)
            FUZZ_CHECK(back.GetRecord(i).GetField(f) == db.GetRecord(i).GetField(f));
    return 0;
}
