/*
 * Checks the Shift_JIS to UTF-8 converter and the table behind it from several independent sides.
 * Hand-written cases fix the rules for dropped bytes, known codes and glibc's iconv confirm the
 * table, and a plain byte walk serves as the reference for random input. The helpers at the top
 * build byte strings, encode single code points and read table entries, so the expected values do
 * not pass through the converter under test. A last test repeats one piece until the input is
 * megabytes long.
 */
#include "catalogue/sjis_to_utf8.h"

#include "support/core_test_support.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace orvel;

namespace {

// Takes ints so that letters and values above 0x7F can be mixed without casts. Zero bytes are
// kept, because the string grows byte by byte.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Covers code points up to U+FFFF, all these tests need; there is no four-byte form. U+00A5
// becomes C2 A5, and U+3042 becomes E3 81 82.
std::string utf8(char32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// Table entry without its padding.
std::string entryAt(int row, int trail)
{
    // Columns start at trail byte 0x40, so the trail must lie between 0x40 and 0xFC. An entry is
    // up to three bytes filled up with zeros; a full one has no end mark, hence the limit of 3. An
    // unassigned code gives an empty string.
    const unsigned char* e = SjisRows[row][trail - 0x40];
    std::string s;
    for (int i = 0; i < 3 && e[i] != 0; ++i)
        s += static_cast<char>(e[i]);
    return s;
}

// The table row for a lead byte, or -1 if the byte has none.
int rowOf(int lead)
{
    for (int r = 0; r < 39; ++r)
        if (int{SjisLeadBytes[r]} == lead)
            return r;
    return -1;
}

// The conversion rules written out plainly, byte by byte, as a reference
// for the block converter.
std::string referenceConvert(const std::string& in)
{
    std::string out;
    std::size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i++]);
        // 0x7F is left out on purpose: it falls through to the two-byte case and takes the next
        // byte with it.
        if (b <= 0x7E) {
            out += static_cast<char>(b);
            continue;
        }
        // Half-width katakana and their neighbours are single bytes and vanish alone, without
        // touching the byte after them.
        if (b >= 0xA0 && b <= 0xDF)
            continue;
        // A first byte with nothing after it is dropped.
        if (i == in.size())
            break;
        // The second byte is consumed before anything is known about it. That is why 82 0D 0A
        // yields only the line feed.
        const auto t = static_cast<unsigned char>(in[i++]);
        const int row = rowOf(b);
        // An unknown lead, a trail out of range or an empty entry adds nothing, though both bytes
        // are gone by now.
        if (row >= 0 && t >= 0x40 && t <= 0xFC)
            out += entryAt(row, t);
    }
    return out;
}

// glibc's reading of one Shift_JIS code, or nothing if it rejects it.
std::optional<std::string> iconvSjis(iconv_t cd, const std::string& in)
{
    // Puts the shared descriptor back into its initial state, so an earlier rejected code cannot
    // affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    // iconv wants a pointer to non-const input but only reads from it.
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    // Input left over counts as a rejection too, so a result always stands for the whole code.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0)
        return std::nullopt;
    // iconv has moved dst past the last byte it wrote, which makes it the end of the result.
    return std::string(buffer, dst);
}

struct Case {
    const char* what;
    std::string input;
    std::string expected;
};

TEST(SjisToUtf8, ConvertsAndDropsBytesAsDocumented)
{
    // Run lengths are chosen against 64-byte blocks. In the straddling row, 63 letters put the
    // lead byte at offset 63 and its trail at 64, in the next block.
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"ASCII", "abc", "abc"},
        {"ASCII controls, backslash and tilde stay", bytes({0x00, 0x09, 0x0D, 0x0A, 0x5C, 0x7E}),
         bytes({0x00, 0x09, 0x0D, 0x0A, 0x5C, 0x7E})},
        {"hiragana a", bytes({0x82, 0xA0}), "\xE3\x81\x82"},
        {"black star", bytes({0x81, 0x9A}), "\xE2\x98\x85"},
        {"ideographic space", bytes({0x81, 0x40}), utf8(0x3000)},
        {"yen sign is the Latin-1 one", bytes({0x81, 0x8F}), utf8(0x00A5)},
        {"half-width katakana vanishes", bytes({'a', 0xB1, 'b'}), "ab"},
        {"0xA0 and 0xDF vanish", bytes({0xA0, 'x', 0xDF}), "x"},
        {"lone lead byte at the end", bytes({'a', 0x82}), "a"},
        {"lead byte swallows the CR after it", bytes({0x82, 0x0D, 0x0A}), "\n"},
        {"lead byte swallows an ASCII letter", bytes({0x88, 'A', 'B'}), "B"},
        {"0x7F takes the next byte with it", bytes({0x7F, 'A'}), ""},
        {"0x80 takes the next byte with it", bytes({0x80, 0x82, 0xA0}), ""},
        {"trail byte 0x7F", bytes({0x81, 0x7F}), ""},
        {"unassigned code", bytes({0x81, 0xAD}), ""},
        {"trail byte above 0xFC", bytes({0x82, 0xFD, 'z'}), "z"},
        {"NEC row 13", bytes({0x87, 0x40}), ""},
        {"IBM extension", bytes({0xFA, 0x40}), ""},
        {"user area", bytes({0xF0, 0x9F}), ""},
        {"short mixed text", bytes({'t',  'i', 't', 'l', 'e', ':', ' ', 0x82, 0xA0, 0x88,
                                    0x9F, ' ', 'x', 'y', 'z', 'w', 'v', 'u',  0x0D, 0x0A}),
         "title: \xE3\x81\x82\xE4\xBA\x9C xyzwvu\r\n"},
        {"last character after a long ASCII run", std::string(13, 'm') + bytes({0xEA, 0xA4}),
         std::string(13, 'm') + utf8(0x7199)},
        {"dangling lead after a long ASCII run", std::string(16, 'm') + bytes({0xE0}), std::string(16, 'm')},
        // Long inputs go through the block converter: a lead on the last
        // byte of a block, a run of lead-class bytes spanning blocks and
        // ending in a lone lead, a long ASCII gap, half-width kana between
        // characters and as trail bytes.
        {"lead byte straddling a block edge", std::string(63, 'm') + bytes({0x82, 0xA0}) + std::string(20, 'n'),
         std::string(63, 'm') + "\xE3\x81\x82" + std::string(20, 'n')},
        {"odd run of lead-class bytes", std::string(141, '\x81') + "\r" + std::string(20, 'z'),
         [] {
             std::string s;
             // The 141 bytes make 70 pairs and one byte over. That last one takes the carriage
             // return as its trail, so only the letters follow the 70 characters.
             for (int i = 0; i < 70; ++i)
                 s += utf8(0xFF1D);           // 81 81
             return s + std::string(20, 'z'); // the CR went with the lone lead
         }()},
        {"long ASCII gap between characters",
         bytes({0x82, 0xA0}) + std::string(40, 'g') + bytes({0x82, 0xA0}) + std::string(60, 'h'),
         "\xE3\x81\x82" + std::string(40, 'g') + "\xE3\x81\x82" + std::string(60, 'h')},
        {"half-width kana inside a block",
         std::string(30, 'k') + bytes({0xB1, 0x82, 0xB1, 0xDF}) + std::string(60, 'k'),
         std::string(30, 'k') + utf8(0x3053) + std::string(60, 'k')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SjisToUtf8(c.input), c.expected) << c.what;
}

TEST(SjisToUtf8, KnownCodesIncludingOverrides)
{
    struct Known {
        int lead, trail;
        char32_t cp;
    };
    // The first ten codes are the ones the glibc comparison leaves out, so they are checked only
    // against fixed values.
    const std::vector<Known> known = {
        // Codes where published mappings disagree.
        {0x81, 0x50, 0x203E},
        {0x81, 0x5C, 0x2014},
        {0x81, 0x5F, 0xFF3C},
        {0x81, 0x60, 0x301C},
        {0x81, 0x61, 0x2016},
        {0x81, 0x7C, 0x2212},
        {0x81, 0x8F, 0x00A5},
        {0x81, 0x91, 0x00A2},
        {0x81, 0x92, 0x00A3},
        {0x81, 0xCA, 0x00AC},
        // Landmarks: first and last of the table, white/black star order.
        {0x81, 0x40, 0x3000},
        {0x81, 0x99, 0x2606},
        {0x81, 0x9A, 0x2605},
        {0x82, 0xA0, 0x3042},
        {0x88, 0x9F, 0x4E9C},
        {0xEA, 0xA3, 0x51DC},
        {0xEA, 0xA4, 0x7199},
    };
    for (const Known& k : known) {
        EXPECT_EQ(SjisToUtf8(bytes({k.lead, k.trail})), utf8(k.cp)) << std::hex << k.lead << ' ' << k.trail;
    }
    EXPECT_EQ(entryAt(rowOf(0xEA), 0xA5), "") << "nothing after the last character";
}

TEST(SjisRows, HoldsExactlyJisX0208WithWellFormedEntries)
{
    int total = 0, threeByte = 0, twoByte = 0;
    for (int r = 0; r < 39; ++r) {
        EXPECT_EQ(entryAt(r, 0x7F), "") << std::hex << int{SjisLeadBytes[r]};
        for (int t = 0x40; t <= 0xFC; ++t) {
            // The raw bytes are needed beside the string, because entryAt stops at the first zero
            // and would hide stray bytes behind it.
            const unsigned char* e = SjisRows[r][t - 0x40];
            const std::string s = entryAt(r, t);
            if (s.empty()) {
                // An empty entry must be zero throughout, not just in its first byte.
                EXPECT_TRUE(e[1] == 0 && e[2] == 0) << std::hex << int{SjisLeadBytes[r]} << ' ' << t;
                continue;
            }
            ++total;
            threeByte += s.size() == 3;
            twoByte += s.size() == 2;
            // Padding only at the end, the rest one non-ASCII character.
            const bool padded = s.size() == 3 || e[2] == 0;
            // A first byte of at least C2 rules out ASCII and overlong forms. Below E0 the entry
            // must have two bytes, otherwise three.
            EXPECT_TRUE(padded && IsValidUtf8(s) && static_cast<unsigned char>(s[0]) >= 0xC2 &&
                        (s.size() == 2) == (static_cast<unsigned char>(s[0]) < 0xE0))
                << std::hex << int{SjisLeadBytes[r]} << ' ' << t;
        }
    }
    // The two lengths account for every character: 6753 + 126 = 6879.
    EXPECT_EQ(total, 6879);
    EXPECT_EQ(threeByte, 6753);
    EXPECT_EQ(twoByte, 126);
}

TEST(SjisToUtf8, AgreesWithGlibcOutsideTheOverrides)
{
    iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Must list the same ten codes as the first part of the known table; a code missing there
    // would be checked nowhere by value.
    const std::vector<std::pair<int, int>> overrides = {
        {0x81, 0x50}, {0x81, 0x5C}, {0x81, 0x5F}, {0x81, 0x60}, {0x81, 0x61},
        {0x81, 0x7C}, {0x81, 0x8F}, {0x81, 0x91}, {0x81, 0x92}, {0x81, 0xCA},
    };
    int compared = 0;
    for (int r = 0; r < 39; ++r) {
        for (int t = 0x40; t <= 0xFC; ++t) {
            const std::string code = bytes({int{SjisLeadBytes[r]}, t});
            const std::string ours = SjisToUtf8(code);
            // Codes our table leaves empty are skipped, so glibc may know more characters than we
            // do without failing the test.
            if (ours.empty() ||
                std::find(overrides.begin(), overrides.end(), std::pair{int{SjisLeadBytes[r]}, t}) != overrides.end())
                continue;
            ++compared;
            EXPECT_EQ(iconvSjis(cd, code), ours) << std::hex << int{SjisLeadBytes[r]} << ' ' << t;
        }
    }
    iconv_close(cd);
    // Guards against a loop that skips too much: each assigned code except the ten must have been
    // compared.
    EXPECT_EQ(compared, 6879 - 10);
}

TEST(SjisToUtf8, MatchesPlainByteWalkOnArbitraryInput)
{
    // Bytes biased towards the interesting classes so runs of ASCII, lead
    // bytes, stray trail bytes and word boundaries all get mixed.
    const int alphabet[] = {'a',  ' ',  0x0A, 0x5C, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x87, 0x88, 0x9F,
                            0xA0, 0xB1, 0xDF, 0xE0, 0xEA, 0xEB, 0xFC, 0xFD, 0xFF, 0x40, 0xA4};
    // A fixed start makes a failure repeat on the next run. It must not be zero, since shifts and
    // exclusive ors would then yield zero for ever.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int iteration = 0; iteration < 20000; ++iteration) {
        // Long enough for several 64-byte blocks plus a tail.
        const std::size_t length = next() % 300;
        // From 0 to 3: at 0 no letter runs are added, at 3 about three steps in four add one.
        const int asciiBias = static_cast<int>(next() % 4); // some inputs mostly ASCII
        std::string input;
        while (input.size() < length) {
            // One draw supplies both the choice, from its low two bits, and the content, from
            // higher ones. A run adds up to 24 letters, so the input may end somewhat longer than
            // length.
            const std::uint64_t x = next();
            if (static_cast<int>(x % 4) < asciiBias)
                input.append(1 + (x >> 2) % 24, static_cast<char>('A' + (x >> 8) % 26));
            else
                input += static_cast<char>(alphabet[(x >> 8) % std::size(alphabet)]);
        }
        const std::string out = SjisToUtf8(input);
        // ASSERT stops at the first bad input instead of reporting thousands.
        ASSERT_EQ(out, referenceConvert(input)) << testing::PrintToString(input);
        ASSERT_TRUE(IsValidUtf8(out)) << testing::PrintToString(input);
    }
}

TEST(SjisToUtf8, LargeInputEqualsItsPiecesConverted)
{
    // Several megabytes take the large-buffer path; the piece ends on a
    // character boundary, so the result must be the piece's result repeated.
    const std::string piece = "Track 01: " + bytes({0x82, 0xA0, 0x88, 0x9F, 0x81, 0x40, 0xB1, 0x83, 0x41}) +
                              std::string(23, '-') + bytes({0xEA, 0xA4, 0x81, 0x8F, 0x0D, 0x0A});
    // The piece has 48 bytes, so this grows to 9.6 million. As 48 does not divide 64, successive
    // pieces start at offsets 0, 48, 32 and 16 within a 64-byte step.
    std::string input;
    for (int i = 0; i < 200000; ++i)
        input += piece;
    const std::string pieceOut = SjisToUtf8(piece);
    std::string expected;
    for (int i = 0; i < 200000; ++i)
        expected += pieceOut;
    EXPECT_EQ(SjisToUtf8(input), expected);
}

} // namespace
