// The catalogue file reader: one line, a whole file, and what the program
// does with a loaded catalogue (write, reload, sort, merge, look up).
#include "catalogue/catalogue_db.h"
#include "base/orvel_error.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace orvel;

namespace {

std::vector<std::string> Fields(const TOrvelDBRecord& r)
{
    std::vector<std::string> fields;
    std::size_t bytes = 0;
    for (int i = 0; i < FieldCount; ++i) {
        fields.emplace_back(r.GetField(i));
        bytes += fields.back().size();
    }
    // The eleven fields are the whole buffer, nothing more or less.
    FUZZ_CHECK(bytes == r.DataSize());
    return fields;
}

void CheckLine(std::string_view line)
{
    TOrvelDBRecord r;
    r.SetField(Title, "kept");
    const std::vector<std::string> before = Fields(r);
    try {
        r.SetCSVLine(line);
    } catch (const TOrvelError&) {
        // A short line leaves the record as it was.
        FUZZ_CHECK(Fields(r) == before);
        return;
    }
    const std::vector<std::string> fields = Fields(r);
    // Whatever was read, the written line reads back to the same fields.
    TOrvelDBRecord back;
    back.SetCSVLine(r.GetCSVLine());
    FUZZ_CHECK(Fields(back) == fields);
    FUZZ_CHECK(back.GetCSVLine() == r.GetCSVLine());
}

void CheckDatabase(std::string_view text, unsigned selector)
{
    TOrvelDatabase db;
    try {
        db.LoadFromText(text);
    } catch (const TOrvelError&) {
        // The lines before the bad one stay loaded; carry on with them.
    }
    std::vector<std::vector<std::string>> loaded;
    for (int i = 0; i < db.Count(); ++i)
        loaded.push_back(Fields(db.GetRecord(i)));

    const std::string saved = db.ToText();
    TOrvelDatabase again;
    again.LoadFromText(saved); // what the program wrote must load without error
    FUZZ_CHECK(again.Count() == db.Count());
    for (int i = 0; i < again.Count(); ++i)
        FUZZ_CHECK(Fields(again.GetRecord(i)) == loaded[static_cast<std::size_t>(i)]);
    FUZZ_CHECK(again.ToText() == saved);

    // Lookups give the first record holding the value.
    const int field = static_cast<int>(selector % FieldCount);
    for (int i = 0; i < db.Count() && i < 64; ++i) {
        const int found = db.Find(field, db.GetRecord(i).GetField(field));
        FUZZ_CHECK(found >= 0 && found <= i);
        FUZZ_CHECK(db.GetRecord(found).GetField(field) == db.GetRecord(i).GetField(field));
    }

    // Sorting keeps every record and orders them by the field.
    const bool ascending = (selector / FieldCount) % 2 == 0;
    again.Sort(field, ascending);
    FUZZ_CHECK(again.Count() == db.Count());
    for (int i = 1; i < again.Count(); ++i)
        FUZZ_CHECK(CompareRecords(again.GetRecord(i - 1), again.GetRecord(i), field, ascending) <= 0);

    // Merging with itself keeps every record (each finds its own File).
    TOrvelDatabase merged;
    merged.Assign(db);
    merged.MergeStates(db);
    FUZZ_CHECK(merged.Count() == db.Count());
    for (int i = 1; i < merged.Count(); ++i)
        FUZZ_CHECK(merged.GetRecord(i - 1).GetField(Number) >= merged.GetRecord(i).GetField(Number));
    std::vector<std::string> states;
    merged.ListStates(states);
    FUZZ_CHECK(static_cast<int>(states.size()) == merged.Count());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line alone, then the whole text as a file.
    CheckLine(text.substr(0, text.find_first_of("\r\n")));
    CheckDatabase(text, size == 0 ? 0u : data[size - 1]);
    return 0;
}
