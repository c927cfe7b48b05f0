#include "catalogue/sjis_to_utf8.h"

#include "support/core_test_support.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <array>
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

// glibc's reading of in as exactly one character, or nothing.
std::optional<std::string> iconvOne(iconv_t cd, const std::string& in)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0)
        return std::nullopt;
    const std::string out(buffer, dst);
    const auto starts = std::count_if(out.begin(), out.end(), [](char c) { return (c & 0xC0) != 0x80; });
    if (starts != 1)
        return std::nullopt;
    return out;
}

// Codes where published Shift_JIS mappings disagree, and the characters the
// player shows for them.
const std::vector<std::pair<int, char32_t>> pinnedCodes = {
    {0x8150, 0x203E}, {0x815C, 0x2014}, {0x815F, 0xFF3C}, {0x8160, 0x301C}, {0x8161, 0x2016},
    {0x817C, 0x2212}, {0x818F, 0x00A5}, {0x8191, 0x00A2}, {0x8192, 0x00A3}, {0x81CA, 0x00AC},
};

bool isLeadByte(int b)
{
    return (b >= 0x7F && b <= 0x9F) || b >= 0xE0;
}

// What the converter must make of every single byte and every two-byte code,
// from glibc alone: a JIS X 0208 code reads as glibc's SHIFT_JIS reads it
// (but the pinned codes), any other as glibc's CP932 reads it, but for
// the user-defined area (lead bytes 0xF0-0xF9) and 0xA0, which are dropped.
// Bytes up to 0x7E stay.
struct Reading {
    std::array<std::string, 256> single;
    std::vector<std::string> pair = std::vector<std::string>(0x10000); // lead * 256 + trail
    int fromJis = 0, fromCp932 = 0;
};

const Reading& glibcReading()
{
    static const Reading reading = [] {
        Reading r;
        iconv_t sjis = iconv_open("UTF-8", "SHIFT_JIS");
        iconv_t cp932 = iconv_open("UTF-8", "CP932");
        if (sjis == reinterpret_cast<iconv_t>(-1) || cp932 == reinterpret_cast<iconv_t>(-1))
            return r; // the tests then fail on the counts
        for (int b = 0; b < 256; ++b) {
            if (b <= 0x7E)
                r.single[b] = std::string(1, static_cast<char>(b));
            else if (b >= 0xA1 && b <= 0xDF)
                r.single[b] = iconvOne(cp932, bytes({b})).value_or("");
        }
        for (int lead = 0; lead < 256; ++lead) {
            if (!isLeadByte(lead))
                continue;
            for (int trail = 0; trail < 256; ++trail) {
                const int code = lead * 256 + trail;
                const std::string in = bytes({lead, trail});
                const auto pinned = std::find_if(pinnedCodes.begin(), pinnedCodes.end(),
                                                 [code](const auto& p) { return p.first == code; });
                if (pinned != pinnedCodes.end()) {
                    r.pair[code] = utf8(pinned->second);
                    ++r.fromJis;
                } else if (const auto jis = iconvOne(sjis, in)) {
                    r.pair[code] = *jis;
                    ++r.fromJis;
                } else if (lead < 0xF0 || lead > 0xF9) {
                    if (const auto windows = iconvOne(cp932, in)) {
                        r.pair[code] = *windows;
                        ++r.fromCp932;
                    }
                }
            }
        }
        iconv_close(sjis);
        iconv_close(cp932);
        return r;
    }();
    return reading;
}

// The conversion rules walked plainly, byte by byte, with glibc's reading
// of each code: the reference for the block converter.
std::string referenceConvert(const std::string& in)
{
    const Reading& reading = glibcReading();
    std::string out;
    std::size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i++]);
        if (!isLeadByte(b)) {
            out += reading.single[b];
            continue;
        }
        if (i == in.size())
            break;
        const auto t = static_cast<unsigned char>(in[i++]);
        out += reading.pair[b * 256 + t];
    }
    return out;
}

struct Case {
    const char* what;
    std::string input;
    std::string expected;
};

TEST(SjisToUtf8, ConvertsAndDropsBytesAsDocumented)
{
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"ASCII", "abc", "abc"},
        {"ASCII controls, backslash and tilde stay", bytes({0x00, 0x09, 0x0D, 0x0A, 0x5C, 0x7E}),
         bytes({0x00, 0x09, 0x0D, 0x0A, 0x5C, 0x7E})},
        {"hiragana a", bytes({0x82, 0xA0}), "\xE3\x81\x82"},
        {"black star", bytes({0x81, 0x9A}), "\xE2\x98\x85"},
        {"ideographic space", bytes({0x81, 0x40}), utf8(0x3000)},
        {"yen sign is the Latin-1 one", bytes({0x81, 0x8F}), utf8(0x00A5)},
        {"half-width katakana", bytes({'a', 0xB1, 'b', 0xA1, 0xDF}), "aｱb｡ﾟ"},
        {"0xA0 vanishes", bytes({0xA0, 'x', 0xA0}), "x"},
        {"lone lead byte at the end", bytes({'a', 0x82}), "a"},
        {"lead byte swallows the CR after it", bytes({0x82, 0x0D, 0x0A}), "\n"},
        {"lead byte swallows an ASCII letter", bytes({0x88, 'A', 'B'}), "B"},
        {"0x7F takes the next byte with it", bytes({0x7F, 'A'}), ""},
        {"0x80 takes the next byte with it", bytes({0x80, 0x82, 0xA0}), ""},
        {"trail byte 0x7F", bytes({0x81, 0x7F}), ""},
        {"unassigned code", bytes({0x81, 0xAD}), ""},
        {"trail byte above 0xFC", bytes({0x82, 0xFD, 'z'}), "z"},
        {"NEC row 13", bytes({0x87, 0x40, 0x87, 0x9C}), "①∪"},
        {"NEC-selected IBM extensions", bytes({0xED, 0x40, 0xEE, 0xFC}), "纊＂"},
        {"IBM extensions", bytes({0xFA, 0x40, 0xFC, 0x4B}), "ⅰ黑"},
        {"holes in the extensions", bytes({0x87, 0x5E, 0x87, 0x9D, 0xEE, 0xED, 0xFC, 0x4C}), ""},
        {"lead bytes code page 932 has nothing for",
         bytes({0x85, 0x40, 0x86, 0x9F, 0xEB, 0x40, 0xEC, 0x9F, 0xEF, 0x40}), ""},
        {"user area", bytes({0xF0, 0x9F, 0xF9, 0xFC}), ""},
        {"0xFD to 0xFF take the next byte with them", bytes({0xFD, 'A', 0xFE, 'B', 0xFF, 'C', 'd'}), "d"},
        {"extension lead byte swallows the LF after it", bytes({0xFA, 0x0A, 'x'}), "x"},
        // As Windows users type them: NEC row 13 and the NEC-selected IBM
        // codes as Windows writes them, their IBM twins read the same.
        {"title with NEC row 13",
         bytes({0x8C, 0xF0, 0x8B, 0xBF, 0x8B, 0xC8, 0x91, 0xE6, 0x87, 0x40, 0x94, 0xD4, 0x81, 0x60, 0x83, 0x6E,
                0x92, 0x5A, 0x92, 0xB2, 0x81, 0x60, 0x81, 0x75, 0x89, 0x5E, 0x96, 0xBD, 0x81, 0x76, 0x81, 0xF4}),
         "交響曲第①番" + utf8(0x301C) + "ハ短調" + utf8(0x301C) + "「運命」♪"},
        {"author, NEC forms", bytes({0xEE, 0xE0, 0xED, 0x95, 0x87, 0x55, 0x87, 0x56, 0x87, 0x82, 0x87, 0x8A}),
         "髙﨑ⅡⅢ№㈱"},
        {"author, IBM forms", bytes({0xFB, 0xFC, 0xFA, 0xB1, 0xFA, 0x4B, 0xFA, 0x4C, 0xFA, 0x59, 0xFA, 0x58}),
         "髙﨑ⅡⅢ№㈱"},
        {"half-width title", bytes({0xB6, 0xDE, 0xDD, 0xC0, 0xDE, 0xD1}), "ｶﾞﾝﾀﾞﾑ"},
        {"short mixed text", bytes({'t',  'i', 't', 'l', 'e', ':', ' ', 0x82, 0xA0, 0x88,
                                    0x9F, ' ', 'x', 'y', 'z', 'w', 'v', 'u',  0x0D, 0x0A}),
         "title: \xE3\x81\x82\xE4\xBA\x9C xyzwvu\r\n"},
        {"last character after a long ASCII run", std::string(13, 'm') + bytes({0xEA, 0xA4}),
         std::string(13, 'm') + utf8(0x7199)},
        {"dangling lead after a long ASCII run", std::string(16, 'm') + bytes({0xE0}), std::string(16, 'm')},
        // Long inputs go through the block converter: a lead on the last
        // byte of a block, a run of lead-class bytes spanning blocks and
        // ending in a lone lead, a long ASCII gap, half-width kana between
        // characters, as trail bytes and on a block's edges.
        {"lead byte straddling a block edge", std::string(63, 'm') + bytes({0x82, 0xA0}) + std::string(20, 'n'),
         std::string(63, 'm') + "\xE3\x81\x82" + std::string(20, 'n')},
        {"odd run of lead-class bytes", std::string(141, '\x81') + "\r" + std::string(20, 'z'),
         [] {
             std::string s;
             for (int i = 0; i < 70; ++i)
                 s += utf8(0xFF1D);           // 81 81
             return s + std::string(20, 'z'); // the CR went with the lone lead
         }()},
        {"long ASCII gap between characters",
         bytes({0x82, 0xA0}) + std::string(40, 'g') + bytes({0x82, 0xA0}) + std::string(60, 'h'),
         "\xE3\x81\x82" + std::string(40, 'g') + "\xE3\x81\x82" + std::string(60, 'h')},
        {"half-width kana inside a block",
         std::string(30, 'k') + bytes({0xB1, 0x82, 0xB1, 0xDF, 0xA0, 0xB6}) + std::string(60, 'k'),
         std::string(30, 'k') + "ｱこﾟｶ" + std::string(60, 'k')},
        {"half-width kana on a block's last and first bytes",
         std::string(63, 'm') + bytes({0xB1, 0xB2}) + std::string(20, 'n'),
         std::string(63, 'm') + "ｱｲ" + std::string(20, 'n')},
        {"half-width trail byte across a block edge",
         std::string(63, 'm') + bytes({0x87, 0xB1, 0xB1}) + std::string(20, 'n'),
         std::string(63, 'm') + "ｱ" + std::string(20, 'n')},
        {"a block of half-width kana only",
         bytes({0xB6, 0xDE, 0xDD, 0xC0, 0xDE, 0xD1}) +
             [] {
                 std::string s;
                 for (int b = 0xA0; b <= 0xDF; ++b)
                     s += static_cast<char>(b);
                 return s + s;
             }() +
             std::string(20, 'z'),
         "ｶﾞﾝﾀﾞﾑ" +
             [] {
                 std::string s;
                 for (char32_t c = 0xFF61; c <= 0xFF9F; ++c)
                     s += utf8(c);
                 return s + s;
             }() +
             std::string(20, 'z')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SjisToUtf8(c.input), c.expected) << c.what;
}

TEST(SjisToUtf8, KnownCodesIncludingOverrides)
{
    for (const auto& [code, cp] : pinnedCodes)
        EXPECT_EQ(SjisToUtf8(bytes({code >> 8, code & 0xFF})), utf8(cp)) << std::hex << code;
    struct Known {
        int lead, trail;
        char32_t cp;
    };
    const std::vector<Known> known = {
        // Landmarks: first and last of the table, white/black star order.
        {0x81, 0x40, 0x3000}, {0x81, 0x99, 0x2606}, {0x81, 0x9A, 0x2605}, {0x82, 0xA0, 0x3042},
        {0x88, 0x9F, 0x4E9C}, {0xEA, 0xA3, 0x51DC}, {0xEA, 0xA4, 0x7199},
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

TEST(SjisToUtf8, EveryCodeReadsAsGlibcReadsIt)
{
    const Reading& reading = glibcReading();
    // JIS X 0208 and the code page 932 extensions, so that a reference gone
    // missing or grown cannot pass unnoticed.
    EXPECT_EQ(reading.fromJis, 6879);
    EXPECT_EQ(reading.fromCp932, 83 + 188 + 186 + 188 + 188 + 12);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(SjisToUtf8(bytes({b})), isLeadByte(b) ? "" : reading.single[b]) << std::hex << b;
    for (int lead = 0; lead < 256; ++lead) {
        if (!isLeadByte(lead))
            continue;
        for (int trail = 0; trail < 256; ++trail)
            EXPECT_EQ(SjisToUtf8(bytes({lead, trail})), reading.pair[lead * 256 + trail])
                << std::hex << lead << ' ' << trail;
    }
}

TEST(SjisToUtf8, MatchesPlainByteWalkOnArbitraryInput)
{
    // Bytes biased towards the interesting classes so runs of ASCII, lead
    // bytes, stray trail bytes and word boundaries all get mixed.
    const int alphabet[] = {'a',  ' ',  0x0A, 0x5C, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x87, 0x88, 0x9F, 0xA0, 0xA1, 0xB1,
                            0xDE, 0xDF, 0xE0, 0xEA, 0xEB, 0xED, 0xEE, 0xF0, 0xFA, 0xFC, 0xFD, 0xFF, 0x40, 0xA4};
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
        const int asciiBias = static_cast<int>(next() % 4); // some inputs mostly ASCII
        std::string input;
        while (input.size() < length) {
            const std::uint64_t x = next();
            if (static_cast<int>(x % 4) < asciiBias)
                input.append(1 + (x >> 2) % 24, static_cast<char>('A' + (x >> 8) % 26));
            else
                input += static_cast<char>(alphabet[(x >> 8) % std::size(alphabet)]);
        }
        const std::string out = SjisToUtf8(input);
        ASSERT_EQ(out, referenceConvert(input)) << testing::PrintToString(input);
        ASSERT_TRUE(IsValidUtf8(out)) << testing::PrintToString(input);
    }
}

TEST(SjisToUtf8, LargeInputEqualsItsPiecesConverted)
{
    // Several megabytes take the large-buffer path; the piece ends on a
    // character boundary, so the result must be the piece's result repeated.
    const std::string piece = "Track 01: " + bytes({0x82, 0xA0, 0x88, 0x9F, 0x81, 0x40, 0xB1, 0x83, 0x41, 0x87, 0x40}) +
                              std::string(23, '-') + bytes({0xEA, 0xA4, 0x81, 0x8F, 0x0D, 0x0A});
    std::string input;
    for (int i = 0; i < 200000; ++i)
        input += piece;
    const std::string pieceOut = SjisToUtf8(piece);
    std::string expected;
    for (int i = 0; i < 200000; ++i)
        expected += pieceOut;
    EXPECT_EQ(SjisToUtf8(input), expected);

    // Half-width katakana triple in size, beyond what is reserved at first.
    std::string kana;
    for (int i = 0; i < (3 << 20); ++i)
        kana += static_cast<char>(0xA1 + i % 63);
    const std::string kanaOut = SjisToUtf8(kana);
    ASSERT_EQ(kanaOut.size(), kana.size() * 3);
    for (std::size_t i = 0; i < kana.size(); i += 4093)
        ASSERT_EQ(kanaOut.substr(i * 3, 3), utf8(0xFF61 + static_cast<char32_t>(i % 63))) << i;
}

} // namespace
