#include "app/pane_text.h"

#include "base/orvel_error.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace orvel {
namespace {

std::string Write(const QTemporaryDir& dir, const char* name, const std::string& bytes)
{
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(PaneText, LinesJoinedWithCrLfAndConverted)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\rc\n\n", "a\r\nb\r\nc\r\n\r\n"},
        {"\x82\xA0\r\n", "\xE3\x81\x82\r\n"}, // Shift_JIS hiragana a
    };
    QTemporaryDir dir;
    for (const Case& c : cases)
        EXPECT_EQ(PaneText(Write(dir, "t.txt", c.bytes)), c.text) << c.bytes;
}

TEST(PaneText, LargeFileShowsItsFirstLinesAndSaysSo)
{
    QTemporaryDir dir;
    const std::string line = "0123456789012345678901\x82\xA0\r\n"; // 26 bytes
    const std::string shown = "0123456789012345678901\xE3\x81\x82\r\n";
    std::string bytes;
    for (int i = 0; i < 10; ++i)
        bytes += line;
    // The limit falls inside the fourth line's two-byte character: the
    // text ends with the third line, never with half a character.
    EXPECT_EQ(PaneText(Write(dir, "big.txt", bytes), {.bytes = 3 * 26 + 23}),
              shown + shown + shown + "[Only the first 78 of 260 bytes of this file are shown.]\r\n");
    // A file of exactly the limit is shown whole.
    EXPECT_EQ(PaneText(Write(dir, "exact.txt", line), {.bytes = line.size()}), shown);
    // Past the line limit, the same.
    EXPECT_EQ(PaneText(Write(dir, "many.txt", bytes), {.lines = 2}),
              shown + shown + "[Only the first 52 of 260 bytes of this file are shown.]\r\n");
    EXPECT_EQ(PaneText(Write(dir, "ten.txt", bytes), {.lines = 10}), PaneText(Write(dir, "all.txt", bytes)));
}

TEST(PaneText, LongLineShowsItsStartAndSaysSo)
{
    struct Case {
        const char* what;
        std::string bytes;
        TPaneLimits limits;
        std::string text;
    };
    const std::string a6(6, 'A');
    const Case cases[] = {
        {"at the limit", a6 + "\n", {.lineBytes = 6}, a6 + "\r\n"},
        {"past it",
         a6 + "\nb\n",
         {.lineBytes = 4},
         "AAAA [Only the first 4 of 6 bytes of this line are shown.]\r\nb\r\n"},
        // The cut never splits a two-byte character (an 0x82 0xA0 at 3 and 4).
        {"before a character",
         "AAA\x82\xA0" + a6,
         {.lineBytes = 4},
         "AAA [Only the first 3 of 11 bytes of this line are shown.]\r\n"},
        {"after a character",
         "AAA\x82\xA0" + a6,
         {.lineBytes = 5},
         "AAA\xE3\x81\x82 [Only the first 5 of 11 bytes of this line are shown.]\r\n"},
        // A line that runs past the bytes read: its length is not known.
        {"past the bytes read",
         std::string(100, 'D'),
         {.bytes = 50, .lineBytes = 8},
         "DDDDDDDD [Only the first 8 bytes of this line are shown.]\r\n"
         "[Only the first 50 of 100 bytes of this file are shown.]\r\n"},
        {"empty lines count",
         std::string(5, '\n'),
         {.lines = 3},
         "\r\n\r\n\r\n[Only the first 3 of 5 bytes of this file are shown.]\r\n"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases)
        EXPECT_EQ(PaneText(Write(dir, "t.txt", c.bytes), c.limits), c.text) << c.what;
}

TEST(PaneText, FolderOrMissingFileIsAnError)
{
    QTemporaryDir dir;
    EXPECT_THROW(PaneText(dir.path().toStdString()), TOrvelError);
    EXPECT_THROW(PaneText(dir.filePath("missing.txt").toStdString()), TOrvelError);
}

} // namespace
} // namespace orvel
