#include "update/listing_parser.h"

#include "support/core_test_support.h"

#include "catalogue/catalogue_db.h"
#include "base/orvel_error.h"
#include "net/download_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace orvel {
namespace {

using ::testing::ElementsAre;

// The fixtures are written by tools/make_listing_fixtures.py.
std::string Fixture(const std::string& name)
{
    std::ifstream in(std::string(ORVEL_FIXTURES_DIR) + "/listing/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Fields(const TOrvelDBRecord& r)
{
    std::vector<std::string> fields;
    for (int i = 0; i < FieldCount; ++i)
        fields.emplace_back(r.GetField(i));
    return fields;
}

const TCalendarDate kToday{2024, 6, 15};

TEST(ListingParser, ReadsEveryFieldOfOrdinaryRows)
{
    TOrvelDatabase db;
    EXPECT_TRUE(ParseListingPage(Fixture("basic.html"), 1, db, kToday));
    ASSERT_EQ(db.Count(), 3);
    EXPECT_THAT(Fields(db.GetRecord(0)), ElementsAre("", "\xE2\x98\x85", "春の歌", "Classical", "アンナ", "2008/01/05",
                                                     "  3:45", " 4", "  12,345", "   7", "spring.lzh"));
    // An ideographic space makes the star two blanks, whatever follows it;
    // a two-digit year moves into the window.
    EXPECT_THAT(Fields(db.GetRecord(1)), ElementsAre("", "  ", "Ｇ線上のアリア", "Classical", "バッハ", "2008/12/31",
                                                     " 12:05", "12", "1,234,567", "1234", "aria.lzh"));
    // No entity decoding; numbers wider than their field stay whole.
    EXPECT_THAT(Fields(db.GetRecord(2)), ElementsAre("", "", "Plain & Simple", "Classical", "Bob", "1999/10/10",
                                                     "  0:59", " 1", "     987", "99999", "plain.lzh"));
}

TEST(ListingParser, RowReaderEdges)
{
    TOrvelDatabase db;
    // "NEXT" appears only inside the table here.
    EXPECT_FALSE(ParseListingPage(Fixture("edges.html"), 9, db, kToday));
    // Skipped: a row missing its size cell, a row whose end shares the file
    // line, a row of another class. Kept: a lower-case row marker, a file
    // line with eight blanks, a row with two file lines (two copies of the
    // first) and a link without "=".
    EXPECT_THAT(Column(db, File), ElementsAre("ok.lzh", "  blank.lzh", "ok.lzh", "ok.lzh", "ok.lzh"));
    EXPECT_THAT(Column(db, Number), ElementsAre("   5", "   5", "   5", "   5", "    "));
    EXPECT_THAT(Column(db, Star), ::testing::Each("\xE2\x98\x86"));
    EXPECT_THAT(Column(db, Genre), ::testing::Each("Game"));
    EXPECT_THAT(Column(db, State), ::testing::Each(""));
}

TEST(ListingParser, PagesWithoutARowTable)
{
    struct Case {
        std::string page;
        bool next;
        int records;
    };
    const std::vector<Case> cases = {
        {"", false, 0},
        {Fixture("no_table.html"), false, 0},
        {Fixture("unclosed.html"), false, 1}, // CR line ends; no end of table, so no next page
    };
    for (const Case& c : cases) {
        TOrvelDatabase db;
        EXPECT_EQ(ParseListingPage(c.page, 0, db, kToday), c.next);
        EXPECT_EQ(db.Count(), c.records);
    }
}

TEST(ListingParser, QuickLookForTheNextPageAgreesWithTheParser)
{
    const std::string table = "<TABLE border=\"1\" cellspacing=\"2\" cellpadding=\"2\">\r\n";
    const std::vector<std::string> pages = {
        Fixture("basic.html"),
        Fixture("edges.html"),
        Fixture("fifty.html"),
        Fixture("no_table.html"),
        Fixture("unclosed.html"),
        "",
        table + "</TABLE>\r\nNEXT\r\n",
        table + "</TR></TABLE>\r\nnext\r\n",             // ends a row, not the table
        table + "</TR></TABLE>\r\n</table>\r\nNext\r\n", // the second line ends it
        table + "NEXT\r\n</TABLE>\r\n",                  // NEXT before the end counts not
        "NEXT\r\n" + table,
    };
    for (const std::string& page : pages) {
        TOrvelDatabase db;
        EXPECT_EQ(ListingHasNextPage(page), ParseListingPage(page, 0, db, kToday)) << page.substr(0, 80);
    }
    // A page without the table is none of the listing's: a site's error or
    // welcome page. A table without rows is an empty genre.
    EXPECT_FALSE(ListingShape("<html><body>Welcome</body></html>").hasTable);
    EXPECT_FALSE(ListingShape(Fixture("no_table.html")).hasTable);
    EXPECT_TRUE(ListingShape(table + "</TABLE>\r\n").hasTable);
    EXPECT_TRUE(ListingShape(Fixture("fifty.html")).hasTable);
    EXPECT_TRUE(ListingHasNextPage(table + "</TABLE>\r\nNEXT\r\n"));
    EXPECT_FALSE(ListingHasNextPage(table + "</TR></TABLE>\r\nnext\r\n"));
    EXPECT_TRUE(ListingHasNextPage(table + "</TR></TABLE>\r\n</table>\r\nNext\r\n"));
    EXPECT_FALSE(ListingHasNextPage(table + "NEXT\r\n</TABLE>\r\n"));
}

TEST(ListingParser, BadDateStopsThePageKeepingEarlierRows)
{
    TOrvelDatabase db;
    db.Add(std::make_unique<TOrvelDBRecord>()); // from an earlier page
    try {
        ParseListingPage(Fixture("bad_date.html"), 0, db, kToday);
        FAIL() << "no error";
    } catch (const TOrvelError& e) {
        EXPECT_STREQ(e.what(), "Invalid date format");
    }
    EXPECT_THAT(Column(db, File), ElementsAre("", "good.lzh"));
}

TEST(ListingParser, FullPageFromAStreamAppendsInPageOrder)
{
    TDownloadSTream stream;
    const std::string page = Fixture("fifty.html");
    stream.WriteAll(page.data(), static_cast<std::int32_t>(page.size()));
    TOrvelDatabase db;
    EXPECT_TRUE(ParseListingPage(stream, 0, db));
    ASSERT_EQ(db.Count(), 50);
    for (int i = 0; i < 50; ++i) {
        const TOrvelDBRecord& r = db.GetRecord(i);
        EXPECT_EQ(r.GetField(Genre), "Popular");
        EXPECT_EQ(r.GetField(State), "");
        EXPECT_EQ(r.GetField(Number), std::to_string(5000 - i));
    }
    EXPECT_EQ(db.GetRecord(0).GetField(Title), "春の歌 0");
    EXPECT_EQ(db.GetRecord(2).GetField(Star), "  ");
}

} // namespace
} // namespace orvel
