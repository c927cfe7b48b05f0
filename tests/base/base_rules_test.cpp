/*
 * Checks the small text rules: splitting and joining lines, judging plain file names, deriving a
 * folder name from an archive name, and folding ASCII case. Each rule is a pure function of its
 * input, so the tests are tables of inputs and results.
 */
#include "base/ascii.h"
#include "base/names.h"
#include "base/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvel {
namespace {

std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    TLineReader reader(text);
    for (std::string_view line; reader.Next(line);)
        lines.emplace_back(line);
    return lines;
}

TEST(TextLines, EveryLineEndCounts)
{
    using L = std::vector<std::string>;
    EXPECT_EQ(Lines(""), L{});
    EXPECT_EQ(Lines("a"), L{"a"});
    EXPECT_EQ(Lines("a\r\nb\rc\nd"), (L{"a", "b", "c", "d"}));
    EXPECT_EQ(Lines("\n\r\n\r"), (L{"", "", ""}));
    EXPECT_EQ(Lines("a\n\rb"), (L{"a", "", "b"})); // LF CR is two line ends
    // The four lines a, b, empty and c each get CR LF, including the last, which had no line end.
    EXPECT_EQ(JoinLinesCrLf("a\nb\r\rc"), "a\r\nb\r\n\r\nc\r\n");
    EXPECT_EQ(JoinLinesCrLf(""), "");
}

TEST(Names, PlainNamesAndPieceFolders)
{
    for (const char* plain : {"m00001.lzh", "a.b.lzh", "tune", ".hidden", "\xE6\x9B\xB2.lzh", "a b"})
        EXPECT_TRUE(IsPlainName(plain)) << plain;
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x", "tab\t", "\x7F", "new\nline"})
        EXPECT_FALSE(IsPlainName(bad)) << bad;

    struct Case {
        const char* file;
        const char* folder;
    };
    // Path and last extension are dropped. "..lzh" would leave "." and "...lzh" would leave "..",
    // which are no usable folder names, so both give an empty result.
    for (const Case& c :
         {Case{"spring.lzh", "spring"}, Case{"a.b.lzh", "a.b"}, Case{"tune", "tune"}, Case{"x/y/spring.lzh", "spring"},
          Case{"C:spring.lzh", "spring"}, Case{"..lzh", ""}, Case{"...lzh", ""}, Case{".lzh", ""}, Case{"dir/", ""}})
        EXPECT_EQ(PieceFolderName(c.file), c.folder) << c.file;
}

TEST(Ascii, CaseIsFoldedForAsciiLettersOnly)
{
    EXPECT_TRUE(EqualsNoCase("TUNE.LZH", "tune.lzh"));
    EXPECT_FALSE(EqualsNoCase("tune.lzh", "tune.lz"));
    // Other bytes stay as they are: no folding of UTF-8 or Shift_JIS.
    EXPECT_FALSE(EqualsNoCase("\xC3\x84", "\xC3\xA4"));
    EXPECT_EQ(AsciiLower('@'), '@');
    EXPECT_EQ(AsciiUpper('z'), 'Z');
    EXPECT_EQ(AsciiLower(0xC4), 0xC4);
}

} // namespace
} // namespace orvel
