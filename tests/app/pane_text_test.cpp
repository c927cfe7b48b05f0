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
    EXPECT_EQ(PaneText(Write(dir, "big.txt", bytes), 3 * 26 + 23),
              shown + shown + shown + "[Only the first 78 of 260 bytes of this file are shown.]\r\n");
    // A file of exactly the limit is shown whole.
    EXPECT_EQ(PaneText(Write(dir, "exact.txt", line), line.size()), shown);
}

TEST(PaneText, FolderOrMissingFileIsAnError)
{
    QTemporaryDir dir;
    EXPECT_THROW(PaneText(dir.path().toStdString()), OrvelError);
    EXPECT_THROW(PaneText(dir.filePath("missing.txt").toStdString()), OrvelError);
}

} // namespace
} // namespace orvel
