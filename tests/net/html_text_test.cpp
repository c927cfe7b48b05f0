/*
 * Checks the string helpers for web page text, number formatting and StreamToText against fixed
 * results. Most tests keep a table of inputs beside the exact output expected and run it in one
 * loop, with the input streamed into the failure message so that a broken row names itself. Rows
 * depend on nothing before them and can be added in any order. Many rows hold input in which
 * nothing is found, where a helper must answer with an empty string or position 0.
 */
#include "net/html_text.h"
#include "net/download_stream.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(HtmlText, AfterLastChar)
{
    struct Case {
        std::string s;
        // Empty both when the text ends in a slash and when it has none, so the result does not
        // tell these two apart.
        std::string lastSegment;
        // Counted from the last equals sign of the whole string: a=1&b=2 gives 2, not 1&b=2.
        std::string afterEquals;
    };
    const std::vector<Case> cases = {
        {"data/mus/tune.lzh", "tune.lzh", ""},
        {"tune.lzh", "", ""}, // no slash: empty, not the whole string
        {"http://host/dir/", "", ""},
        {"dl.cgi?no=12", "", "12"},
        {"a=1&b=2", "", "2"},
        {"http://h/dlrank/dlranklog.cgi?dl=77", "dlranklog.cgi?dl=77", "77"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastPathSegment(c.s), c.lastSegment) << c.s;
        EXPECT_EQ(AfterLastEquals(c.s), c.afterEquals) << c.s;
    }
}

TEST(HtmlText, PosNoCaseFoldsAsciiLettersOnly)
{
    struct Case {
        std::string needle;
        std::string haystack;
        // Counted from 1, which leaves 0 free to mean not found: "x" in "x" is at 1. An empty
        // needle gives 0 too.
        std::size_t pos;
    };
    const std::vector<Case> cases = {
        {"</center>", "Title</CENTER>", 6},
        {"", "anything", 0},
        {"abc", "", 0},
        {"x", "x", 1},
        {"NEXT", "<a href=\"?p=2\">next&gt;&gt;</a>", 16},
        {"b", "aAbB", 3},
        {"\xE0", "\xC0", 0}, // bytes above ASCII never fold
        {"[", "{", 0},       // nor does punctuation next to the letters
        {"abd", "ababd", 3},
        {"toolong", "short", 0},
        // A needle that starts with a character without case: the candidates
        // are found by a byte search, up to the last place it fits.
        {"</a>", "<b><</a>", 5},
        {"</a>", "x</A>", 2},
        {"</a>", "</a", 0},
        {"<<", "a<<", 2},
        {"<p>", "<p<p<P>", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosNoCase(c.needle, c.haystack), c.pos) << c.needle << " in " << c.haystack;
    EXPECT_TRUE(ContainsNoCase("<tr CLASS=\"L3", "  <TR class=\"l3odd\">"));
    EXPECT_FALSE(ContainsNoCase("</TABLE>", "</TR>"));
}

TEST(HtmlText, TextBetween)
{
    const std::string open = "<P align=\"center\">";
    struct Case {
        std::string line;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"<TD><P align=\"center\">3:45</P></TD>", "3:45"},
        {"<TD><P ALIGN=\"CENTER\">3:45</P></TD>", "3:45"},
        {"<TD><P align=\"center\">3:45</TD>", ""},                   // no closing marker
        {"<P align=\"center\">a</P><P align=\"center\">b</P>", "a"}, // first opening counts
        {"</P><P align=\"center\">x</P>", "x"},                      // closing looked for after opening
        {"<P align=\"center\"></P>", ""},
        {"nothing here", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextBetween(c.line, open, "</P>"), c.value) << c.line;
}

TEST(HtmlText, NumberFormatting)
{
    struct Case {
        std::string in;
        std::string grouped;
        // Padded on the left to eight characters: 123 gets five blanks, while 1,234,567 is longer
        // and stays whole. Input without digits gives eight blanks.
        std::string sizeField;
    };
    const std::vector<Case> cases = {
        {"1234567", "1,234,567", "1,234,567"},
        {"123", "123", "     123"},
        {"1234", "1,234", "   1,234"},
        {"1000000", "1,000,000", "1,000,000"},
        {"", "", "        "},
        {"abcd", "a,bcd", "        "},
        {"12345", "12,345", "  12,345"},
        {"1234567890", "1,234,567,890", "1,234,567,890"},
        {"12,345 bytes", "12,,345, by,tes", "  12,345"}, // grouping never checks for digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GroupThousands(c.in), c.grouped) << c.in;
        EXPECT_EQ(FormatSizeField(c.in), c.sizeField) << c.in;
    }
    EXPECT_EQ(PadLeft(' ', "7", 4), "   7");
    // Text wider than the field comes back whole, not cut.
    EXPECT_EQ(PadLeft(' ', "12345", 4), "12345");
    EXPECT_EQ(PadLeft('0', "", 2), "00");
}

TEST(HtmlText, StreamToText)
{
    TDownloadSTream s;
    EXPECT_EQ(StreamToText(s), "");
    EXPECT_EQ(s.GetPosition(), 0);
    // The length is passed because of the zero byte inside: counting up to it would keep 4 of the
    // 14 bytes.
    s.WriteAll("body\0with zero", 14);
    // Moved off the end to show that the whole stream is read wherever the position stands.
    s.SetPosition(3);
    EXPECT_EQ(StreamToText(s), std::string("body\0with zero", 14));
    EXPECT_EQ(s.GetPosition(), 14);
}

} // namespace
} // namespace orvel
