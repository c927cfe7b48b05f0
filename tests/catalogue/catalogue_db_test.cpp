/*
 * Tests the catalogue from single CSV records up to whole databases. Record tests pin the quoting
 * and parsing rules; database tests then build on them for loading, saving, sorting, searching and
 * merging. Most database tests fill a database with Entry, run one operation and read one column
 * back, so a failure shows both order and content. Errors are compared by their exact text through
 * ErrorOf, and file tests work in a temporary folder of their own.
 */
#include "catalogue/catalogue_db.h"

#include "support/core_test_support.h"
#include "base/orvel_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace orvel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Copies the fields out in index order, so that a whole record can be compared at once.
std::vector<std::string> Fields(const TOrvelDBRecord& r)
{
    std::vector<std::string> fields;
    for (int i = 0; i < FieldCount; ++i)
        fields.emplace_back(r.GetField(i));
    return fields;
}

// A record with just the fields that sorting and merging look at.
std::unique_ptr<TOrvelDBRecord> Entry(std::string state, std::string title, std::string number, std::string file)
{
    auto r = std::make_unique<TOrvelDBRecord>();
    r->SetField(State, state);
    r->SetField(Title, title);
    r->SetField(Number, number);
    r->SetField(File, file);
    return r;
}

// Turns a thrown TOrvelError into its message. Other exception types pass through and fail the
// test, and a call that doesn't throw gives "no error", which matches none of the expected
// messages.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const TOrvelError& e) {
        return e.what();
    }
    return "no error";
}

std::string ReadFile(const std::string& path)
{
    // Binary mode here and in WriteFile keeps CR LF exact, which the byte-for-byte comparisons
    // rely on.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A full record in the writer's own form: values with a blank or a comma are quoted, the rest are
// bare. Because of that, parsing and writing it must give back the same bytes. The leading blanks
// in the numeric fields are part of the values.
const std::string kSpringLine =
    "+,\xE2\x98\x85,\"Spring Song\",Classical,Anna,2008/01/02,\"  1:23\",\" 4\",\"  12,345\",\" 123\",spring.lzh";

TEST(CatalogueRecord, FieldsAreIndependentAndStartEmpty)
{
    TOrvelDBRecord r;
    EXPECT_THAT(Fields(r), ElementsAreArray(std::vector<std::string>(11)));
    r.SetField(Title, "Spring Song");
    r.SetField(State, "+");
    r.SetField(File, "spring.lzh");
    // Replacing a value with a longer one, then another with an empty one, must not disturb its
    // neighbours.
    r.SetField(Title, "A much longer title than before");
    r.SetField(State, "");
    EXPECT_EQ(r.GetField(Title), "A much longer title than before");
    EXPECT_EQ(r.GetField(State), "");
    EXPECT_EQ(r.GetField(File), "spring.lzh");
    EXPECT_EQ(r.GetField(Genre), "");
}

TEST(CatalogueRecord, WriterQuotesOnlyWhatNeedsIt)
{
    struct Case {
        std::string value;
        std::string written;
    };
    // A blank, a comma, a quote or a control byte calls for quotes, and an inner quote is doubled.
    // An empty value is written as nothing at all.
    const std::vector<Case> cases = {
        {"+", "+"},
        {"\xE2\x98\x85", "\xE2\x98\x85"}, // bytes from 0x80 up never quote
        {"Spring Song", "\"Spring Song\""},
        {"  12,345", "\"  12,345\""},
        {"a\"b", "\"a\"\"b\""},
        {"tab\there", "\"tab\there\""},
        {std::string("nul\0x", 5), std::string("\"nul\0x\"", 7)},
        {"", ""},
    };
    for (const Case& c : cases) {
        TOrvelDBRecord r;
        r.SetField(Title, c.value);
        // Title is the third of eleven fields, so two commas stand before it and eight after.
        EXPECT_EQ(r.GetCSVLine(), ",," + c.written + ",,,,,,,,") << c.value;
        // Whatever a field holds, the writer's line reads back the same.
        TOrvelDBRecord back;
        back.SetCSVLine(r.GetCSVLine());
        EXPECT_EQ(back.GetField(Title), c.value);
    }
}

TEST(CatalogueRecord, ReaderStepsAndQuirks)
{
    struct Case {
        std::string line;
        std::vector<std::string> values; // the first eleven values
    };
    // Ten commas make eleven empty values, since a trailing comma still opens a last, empty value.
    const std::vector<Case> cases = {
        {",,,,,,,,,,", std::vector<std::string>(11)},
        {kSpringLine,
         {"+", "\xE2\x98\x85", "Spring Song", "Classical", "Anna", "2008/01/02", "  1:23", " 4", "  12,345", " 123",
          "spring.lzh"}},
        // Pairs of quotes inside quotes; an unterminated value runs to the end.
        {"\"a\"\"b\",1,2,3,4,5,6,7,8,9,\"abc", {"a\"b", "1", "2", "3", "4", "5", "6", "7", "8", "9", "abc"}},
        // Blanks around values vanish; an unquoted value ends at a blank.
        {"  a b,c ,  d\t,e,f,g,h,i,j,", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", ""}},
        // Bytes after a closing quote start a new value.
        {"\"x\"y,z,1,2,3,4,5,6,7,8", {"x", "y", "z", "1", "2", "3", "4", "5", "6", "7", "8"}},
        // A twelfth value is ignored.
        {"0,1,2,3,4,5,6,7,8,9,10,11", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Case& c : cases) {
        TOrvelDBRecord r;
        r.SetCSVLine(c.line);
        EXPECT_EQ(Fields(r), c.values) << c.line;
    }
}

// The line must be parsed completely before any field is stored; otherwise a short line would
// leave the record half overwritten.
TEST(CatalogueRecord, ShortLineIsAnErrorAndLeavesRecordAlone)
{
    struct Case {
        std::string line;
        int values;
    };
    // The index in the message is the number of values found, which is also the first missing
    // index: ten values, 0 to 9, fail at index 10. Blanks separate values too, so "a b c" counts
    // as three.
    const std::vector<Case> cases = {{"", 0}, {"   ", 0}, {"a", 1}, {"0,1,2,3,4,5,6,7,8,9", 10}, {"a b c", 3}};
    for (const Case& c : cases) {
        TOrvelDBRecord r;
        r.SetField(Title, "kept");
        EXPECT_EQ(ErrorOf([&] { r.SetCSVLine(c.line); }), "List index (" + std::to_string(c.values) + ") out of bounds")
            << c.line;
        EXPECT_EQ(r.GetField(Title), "kept");
    }
}

TEST(CatalogueRecord, AssignAndCloneCopyEveryField)
{
    TOrvelDBRecord source;
    source.SetCSVLine(kSpringLine);
    auto clone = TOrvelDBRecord::CloneRecord(source);
    // Changing the source after cloning shows that the clone holds its own copy.
    source.SetField(Title, "changed");
    EXPECT_EQ(clone->GetField(Title), "Spring Song");
    EXPECT_EQ(clone->GetCSVLine(), kSpringLine);
    TOrvelDBRecord target;
    target.Assign(*clone);
    EXPECT_EQ(Fields(target), Fields(*clone));
}

TEST(CatalogueDatabase, LoadSplitsLinesAtEveryLineEnd)
{
    const std::string rec = ",,a,,,,,,,,";
    struct Case {
        std::string text;
        int count;
    };
    // CR LF counts as one line end, and a final line end doesn't open another line. Otherwise the
    // second case would meet an empty line, which is an error for a record.
    const std::vector<Case> cases = {
        {"", 0},
        {rec + "\r\n", 1},
        {rec + "\r\n" + rec + "\r\n", 2},
        {rec + "\n" + rec + "\r" + rec, 3}, // lone LF, lone CR, no final line end
        {rec + "\r\n" + rec, 2},
    };
    for (const Case& c : cases) {
        TOrvelDatabase db;
        db.LoadFromText(c.text);
        EXPECT_EQ(db.Count(), c.count) << c.text;
        EXPECT_THAT(Column(db, Title), ::testing::Each("a"));
    }
}

TEST(CatalogueDatabase, BadLineStopsLoadKeepingEarlierRecords)
{
    struct Case {
        std::string text;
        std::string error;
        int loaded;
    };
    const std::string rec = ",,a,,,,,,,,";
    // In the first case the third line is empty and has no value 0. In the second, the valid third
    // line isn't loaded, because reading stops at the short line before it.
    const std::vector<Case> cases = {
        {rec + "\r\n" + rec + "\r\n\r\n", "List index (0) out of bounds", 2}, // ends with an empty line
        {rec + "\r\n0,1,2,3,4,5,6,7,8,9\r\n" + rec + "\r\n", "List index (10) out of bounds", 1},
    };
    for (const Case& c : cases) {
        TOrvelDatabase db;
        EXPECT_EQ(ErrorOf([&] { db.LoadFromText(c.text); }), c.error);
        EXPECT_EQ(db.Count(), c.loaded);
    }
}

TEST(CatalogueDatabase, FileRoundTripIsByteExact)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("orveldatabase.csv").toStdString();
    // The text is already quoted as the writer would do it, a condition for an exact round trip.
    // The middle record is entirely empty and must still be kept as a record.
    const std::string text = kSpringLine + "\r\n" + ",,,,,,,,,,\r\n" + "@,,\"a\"\"b\",,,,,,,,x.lzh\r\n";
    WriteFile(path, text);

    TOrvelDatabase db;
    db.LoadFromFile(path);
    ASSERT_EQ(db.Count(), 3);
    EXPECT_EQ(db.GetRecord(0).GetField(Title), "Spring Song");
    EXPECT_EQ(db.GetRecord(0).GetField(Size), "  12,345");
    EXPECT_EQ(db.GetRecord(2).GetField(Title), "a\"b");

    const std::string out = dir.filePath("copy.csv").toStdString();
    db.SaveToFile(out);
    EXPECT_EQ(ReadFile(out), text);

    TOrvelDatabase empty;
    // An empty database gives a file of zero bytes, without even a line end.
    empty.SaveToFile(out);
    EXPECT_EQ(std::filesystem::file_size(out), 0u);
    // Loading replaces the three records held so far rather than adding to them.
    db.LoadFromFile(out);
    EXPECT_EQ(db.Count(), 0);
}

TEST(CatalogueDatabase, FileErrorsCarryThePath)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath("missing.csv").toStdString();
    TOrvelDatabase db;
    // The record is there to show that a failed open still empties the database.
    db.Add(Entry("", "t", "1", "f"));
    EXPECT_EQ(ErrorOf([&] { db.LoadFromFile(missing); }), "Unable to open file \"" + missing + "\"");
    EXPECT_EQ(db.Count(), 0);
    // A folder in the file's place is no file either.
    const std::string folder = dir.path().toStdString();
    EXPECT_EQ(ErrorOf([&] { db.LoadFromFile(folder); }), "Unable to open file \"" + folder + "\"");

    const std::string noFolder = dir.filePath("no/such/folder/x.csv").toStdString();
    db.Add(Entry("", "t", "1", "f"));
    EXPECT_EQ(ErrorOf([&] { db.SaveToFile(noFolder); }), "Unable to create file \"" + noFolder + "\"");
}

// The old file must survive a save that breaks off midway, so the new content can't be written
// over it directly.
TEST(CatalogueDatabase, FailedSaveLeavesThePreviousFileWhole)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("orveldatabase.csv").toStdString();
    WriteFile(path, kSpringLine + "\r\n");
    TOrvelDatabase db;
    // A thousand records of more than 50 bytes each go far beyond the 4096 bytes allowed below, so
    // the save is bound to fail partway.
    for (int i = 0; i < 1000; ++i)
        db.Add(Entry("", "a title long enough to fill the disk", std::to_string(i), std::to_string(i) + ".lzh"));

    // A file size limit makes every write past 4 KiB fail, as a full disk
    // would, whoever runs the test.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // save can report.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Lowering just the soft limit allows it to be raised again without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = ErrorOf([&] { db.SaveToFile(path); });
    // The limit and the handler are restored before the checks, so that they don't affect the
    // test's own output or later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(error, "Unable to create file \"" + path + "\"");
    EXPECT_EQ(ReadFile(path), kSpringLine + "\r\n");
    // One entry means the catalogue alone is left: the failed save removed its partial file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()), {}), 1);
}

TEST(CatalogueDatabase, SaveReplacesWithoutLeavingTemporaryFiles)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("orveldatabase.csv").toStdString();
    // The old content is much longer than the new, so any remains of it after the save would show
    // in the comparison.
    WriteFile(path, std::string(100000, 'x'));
    TOrvelDatabase db;
    db.Add(Entry("+", "t", " 1", "t.lzh"));
    db.SaveToFile(path);
    EXPECT_EQ(ReadFile(path), "+,,t,,,,,,,\" 1\",t.lzh\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()), {}), 1);
}

TEST(CatalogueDatabase, GetRecordChecksBounds)
{
    TOrvelDatabase db;
    db.Add(Entry("", "t", "1", "f"));
    // With one record, index 1 is the first one past the end; negative indexes are refused in the
    // same way.
    EXPECT_EQ(ErrorOf([&] { db.GetRecord(1); }), "List index (1) out of bounds");
    EXPECT_EQ(ErrorOf([&] { db.GetRecord(-1); }), "List index (-1) out of bounds");
}

TEST(CatalogueDatabase, FindReturnsTheLowestIndex)
{
    TOrvelDatabase db;
    // An empty database, like a value that isn't found, gives -1.
    EXPECT_EQ(db.Find(File, "a.lzh"), -1);
    db.Add(Entry("", "x", "1", "b.lzh"));
    db.Add(Entry("", "y", "2", "a.lzh"));
    db.Add(Entry("", "z", "3", "a.lzh"));
    EXPECT_EQ(db.Find(File, "a.lzh"), 1);
    EXPECT_EQ(db.Find(File, "A.lzh"), -1); // case matters
    EXPECT_EQ(db.Find(Title, "z"), 2);
}

TEST(CatalogueDatabase, AssignClonesInOrder)
{
    TOrvelDatabase source;
    source.Add(Entry("+", "a", "1", "a.lzh"));
    source.Add(Entry("", "b", "2", "b.lzh"));
    TOrvelDatabase copy;
    copy.Add(Entry("", "old", "9", "old.lzh"));
    copy.Assign(source);
    // Clearing the source's mark afterwards must not reach the copy, which owns clones. The record
    // "old" is gone because Assign replaces the content.
    source.GetRecord(0).SetField(State, "");
    EXPECT_THAT(Column(copy, File), ElementsAre("a.lzh", "b.lzh"));
    EXPECT_EQ(copy.GetRecord(0).GetField(State), "+");
}

// Records equal in the sorted field are ordered by Number in the same direction, and those equal
// in both keep their earlier order. So "a" stays before "a2" even when sorting downwards.
TEST(CatalogueDatabase, SortIsByteWiseWithNumberTieBreakAndStable)
{
    struct Case {
        int field;
        bool ascending;
        std::vector<std::string> files; // expected order
    };
    // Builds the same starting order for each case; sorting one database repeatedly would let the
    // previous order leak into the ties.
    auto build = [] {
        TOrvelDatabase db;
        auto add = [&](std::string title, std::string size, std::string number, std::string file) {
            auto r = Entry("", title, number, file);
            r->SetField(Size, size);
            r->SetField(Genre, "Game");
            db.Add(std::move(r));
        };
        add("apple", "   1,000", "   2", "a");
        add("Zebra", "     999", "  10", "z");
        add("apple", "   1,000", "   2", "a2"); // equal to "a" in both keys
        add("\xE3\x81\x82", "  12,345", "   7", "kana");
        add("apple long", "     999", "   1", "al");
        return db;
    };
    // Comparison is on text, not on values. The padding with blanks is what makes numbers sort
    // properly: "   7" comes before "  10", whereas "7" would come after "10".
    const std::vector<Case> cases = {
        // Byte order: upper case before lower case, UTF-8 last.
        {Title, true, {"z", "a", "a2", "al", "kana"}},
        {Title, false, {"kana", "al", "a", "a2", "z"}},
        // Leading blanks decide: "     999" before "   1,000".
        {Size, true, {"al", "z", "a", "a2", "kana"}},
        // Same genre everywhere: descending falls back to Number descending.
        {Genre, false, {"z", "kana", "a", "a2", "al"}},
        {Number, false, {"z", "kana", "a", "a2", "al"}},
    };
    for (const Case& c : cases) {
        TOrvelDatabase db = build();
        db.Sort(c.field, c.ascending);
        EXPECT_EQ(Column(db, File), c.files) << "field " << c.field << (c.ascending ? " asc" : " desc");
    }
    // A single record has nothing to compare with and must come through unharmed.
    TOrvelDatabase one;
    one.Add(Entry("", "x", "1", "x"));
    one.Sort(Title, true);
    EXPECT_EQ(one.Count(), 1);
}

// "ab" and "ab" followed by a NUL would look alike if short keys were padded with NUL bytes, and
// "abcdefgh" and "abcdefghi" share their first eight bytes. Such pairs need the full comparison to
// settle their order.
TEST(CatalogueDatabase, SortPrefixesAgreeWithFullComparison)
{
    // Keys that share or end within the first eight bytes, and NUL bytes.
    const std::vector<std::string> titles = {"abcdefgh",  "abcdefghi", "abcdefgh\x01", std::string("ab\0", 3),
                                             "ab",        "abcdefgg",  "\xFF",         std::string("ab\0c", 4),
                                             "abcdefghh", ""};
    TOrvelDatabase db;
    for (std::size_t i = 0; i < titles.size(); ++i)
        db.Add(Entry("", titles[i], std::to_string(i), std::to_string(i)));
    db.Sort(Title, true);
    // Checking neighbours is enough: if no adjacent pair is out of order, the whole list is
    // sorted.
    for (int i = 1; i < db.Count(); ++i)
        EXPECT_LE(CompareRecords(db.GetRecord(i - 1), db.GetRecord(i), Title, true), 0) << i;
}

TEST(CatalogueDatabase, CorrectMarksFollowTheArchivesOnDisk)
{
    TOrvelDatabase db;
    db.Add(Entry("@", "left unfinished, archive there", "1", "a.lzh"));
    db.Add(Entry("+", "archive deleted", "2", "b.lzh"));
    db.Add(Entry("", "archive there", "3", "c.lzh"));
    db.Add(Entry("@", "left unfinished", "4", "d.lzh"));
    db.Add(Entry("x", "other mark, no archive", "5", "e.lzh"));
    db.Add(Entry("+", "empty File", "6", ""));
    db.Add(Entry("", "not a plain name", "7", "../c.lzh"));
    // The list includes "../c.lzh" and an empty name on purpose: those records stay unmarked
    // because of their File values, not because the archive is absent. A plain name in the list
    // gives "+"; without an archive "+" and "@" are cleared, while another mark such as "x" stays.
    db.CorrectMarks({"a.lzh", "c.lzh", "../c.lzh", ""});
    EXPECT_EQ(Column(db, State), (std::vector<std::string>{"+", "", "+", "", "x", "", ""}));
}

// States are matched by File. A previous record missing from the new listing is kept only if its
// state is "+", while matched records keep their new fields and take over the old state.
TEST(CatalogueDatabase, MergeStatesCarriesMarksOver)
{
    TOrvelDatabase previous;
    previous.Add(Entry("+", "kept", "   5", "gone-downloaded.lzh")); // left the listing, kept
    previous.Add(Entry("@", "x", "   6", "gone-pending.lzh"));       // left the listing, dropped
    previous.Add(Entry("", "x", "   7", "gone-plain.lzh"));          // dropped
    previous.Add(Entry("@", "old title", "   3", "both.lzh"));       // state carried, even "@"
    previous.Add(Entry("+", "x", "   2", "dup.lzh"));

    TOrvelDatabase fresh;
    fresh.Add(Entry("", "new title", "   3", "both.lzh"));
    fresh.Add(Entry("", "first", "   9", "dup.lzh"));
    fresh.Add(Entry("", "second", "   1", "dup.lzh"));
    fresh.Add(Entry("", "plain", "  10", "plain.lzh"));

    fresh.MergeStates(previous);
    // The result is sorted by Number downwards: 10, 9, 5, 3, 1. Of the two "dup.lzh" records, the
    // mark goes to the one that stood first in the new listing, the same lowest-index rule as
    // Find.
    EXPECT_THAT(Column(fresh, File), ElementsAre("plain.lzh", "dup.lzh", "gone-downloaded.lzh", "both.lzh", "dup.lzh"));
    EXPECT_THAT(Column(fresh, State), ElementsAre("", "+", "+", "@", ""));
    EXPECT_THAT(Column(fresh, Title), ElementsAre("plain", "first", "kept", "new title", "second"));
}

TEST(CatalogueDatabase, MergeStatesSeesRecordsItAppended)
{
    // The second previous "+" record with the same absent File finds the
    // clone of the first, so it is not appended twice.
    TOrvelDatabase previous;
    previous.Add(Entry("+", "one", "   1", "x.lzh"));
    previous.Add(Entry("+", "two", "   2", "x.lzh"));
    TOrvelDatabase fresh;
    // "one" is appended to the empty database first; "two" then matches it by File and only passes
    // on its state, so the title stays "one".
    fresh.MergeStates(previous);
    EXPECT_THAT(Column(fresh, Title), ElementsAre("one"));
}

TEST(CatalogueDatabase, ListStatesReplacesTheTarget)
{
    TOrvelDatabase db;
    db.Add(Entry("+", "a", "1", "a"));
    db.Add(Entry("", "b", "2", "b"));
    // The target starts longer than the database, so leftover entries would show if the list were
    // merely overwritten from the front.
    std::vector<std::string> target = {"old", "old", "old"};
    db.ListStates(target);
    EXPECT_THAT(target, ElementsAre("+", ""));
}

} // namespace
} // namespace orvel
