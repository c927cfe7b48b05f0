// URL splitting and the text helpers the listing reader is built on. The
// input is split at line feeds into a subject text and up to three more
// pieces used as needle, markers and padding.
#include "fuzz_check.h"
#include "net/html_text.h"
#include "net/url.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace orvel;

namespace {

// Only ASCII letters are folded; bytes from 0x80 up pass through unchanged, whatever the locale.
char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

// Plain search, 1-based, 0 for none or an empty needle.
std::size_t SlowPosNoCase(std::string_view needle, std::string_view haystack)
{
    // With a longer needle ruled out here, every substr in the loop has the needle's full length.
    if (needle.empty() || needle.size() > haystack.size())
        return 0;
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i)
        if (EqualNoCase(needle, haystack.substr(i, needle.size())))
            return i + 1;
    return 0;
}

// The close marker is searched for only after the open one. With "a<b>x</b>", "<b>" and "</b>", p
// is 2, rest is "x</b>", q is 2 and the result is "x". A missing or empty marker gives an empty
// text.
std::string SlowTextBetween(std::string_view s, std::string_view open, std::string_view close)
{
    const std::size_t p = SlowPosNoCase(open, s);
    if (p == 0)
        return {};
    const std::string_view rest = s.substr(p - 1 + open.size());
    const std::size_t q = SlowPosNoCase(close, rest);
    return q == 0 ? std::string() : std::string(rest.substr(0, q - 1));
}

void CheckUrl(std::string_view url)
{
    const TUrlParts parts = SplitUrl(url);
    FUZZ_CHECK(parts.secure == (url.substr(0, 8) == "https://"));
    FUZZ_CHECK(parts.port >= 0 && parts.port <= 65535);
    FUZZ_CHECK(parts.host.find('/') == std::string::npos);
    // A colon in the host only from a bracketed IPv6 address.
    FUZZ_CHECK(parts.host.find(':') == std::string::npos || url.find("[" + parts.host + "]") != std::string_view::npos);
    FUZZ_CHECK(parts.path.empty() || parts.path[0] == '/');
    FUZZ_CHECK(parts.path.find(' ') == std::string::npos);
    // The path is the end of the URL with its blanks written as "%20".
    std::size_t from = url.size();
    std::size_t encoded = 0;
    // Walks back from the end until the encoded length reaches the path's. For "/a%20b" the bytes
    // b, blank, a and / add 1, 3, 1 and 1 to reach 6, so from stops at "/a b". An empty path takes
    // no step.
    while (from > 0 && encoded < parts.path.size())
        encoded += url[--from] == ' ' ? 3 : 1;
    std::string expected;
    for (char ch : url.substr(from))
        expected += ch == ' ' ? std::string("%20") : std::string(1, ch);
    FUZZ_CHECK(expected == parts.path);
    FUZZ_CHECK(url.find(parts.host) != std::string_view::npos);
}

void CheckHelpers(std::string_view s, std::string_view a, std::string_view b, std::string_view c)
{
    const std::size_t pos = PosNoCase(a, s);
    FUZZ_CHECK(pos == SlowPosNoCase(a, s));
    FUZZ_CHECK(ContainsNoCase(a, s) == (pos > 0));
    FUZZ_CHECK(TextBetween(s, a, b) == SlowTextBetween(s, a, b));

    const char ch = c.empty() ? '/' : c[0];
    const std::string after = AfterLastChar(ch, s);
    FUZZ_CHECK(after.find(ch) == std::string::npos);
    FUZZ_CHECK(after.size() <= s.size() && s.substr(s.size() - after.size()) == after);
    FUZZ_CHECK(LastPathSegment(s) == AfterLastChar('/', s));
    FUZZ_CHECK(AfterLastEquals(s) == AfterLastChar('=', s));

    const std::string grouped = GroupThousands(s);
    // One separator for each full three characters after the first, whatever the characters are: 7
    // give 9, 3 stay 3. The empty text is handled apart because size() - 1 would wrap.
    FUZZ_CHECK(grouped.size() == s.size() + (s.empty() ? 0 : (s.size() - 1) / 3));
    std::string digits;
    for (char d : s)
        if (d >= '0' && d <= '9')
            digits += d;
    const std::string sizeField = FormatSizeField(s);
    FUZZ_CHECK(sizeField.size() >= 8);
    // Non-digits are dropped before grouping: "12a34" becomes "1234", five characters once
    // grouped, then three blanks in front.
    FUZZ_CHECK(sizeField == PadLeft(' ', GroupThousands(digits), 8));

    // The cast keeps the width within 0 to 255; a negative char would otherwise turn into a huge
    // size.
    const std::size_t width = c.size() > 1 ? static_cast<unsigned char>(c[1]) : 0;
    const std::string padded = PadLeft(ch, s, width);
    FUZZ_CHECK(padded.size() == std::max(width, s.size()));
    FUZZ_CHECK(padded.substr(padded.size() - s.size()) == s);
    // When the whole result consists of ch, the search gives npos, which also passes.
    FUZZ_CHECK(padded.find_first_not_of(ch) >= padded.size() - s.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    // At most three cuts are made, so the last piece may still hold line feeds.
    while (pieces.size() < 3) {
        const std::size_t lf = input.find('\n', from);
        if (lf == std::string_view::npos)
            break;
        pieces.push_back(input.substr(from, lf - from));
        from = lf + 1;
    }
    pieces.push_back(input.substr(from));
    // Missing pieces become empty views, so the four indexes below are valid for any input.
    pieces.resize(4);

    CheckUrl(input);
    CheckUrl(pieces[0]);
    CheckHelpers(pieces[0], pieces[1], pieces[2], pieces[3]);
    // The markers searched for in the subject, and the other way round.
    CheckHelpers(pieces[1], pieces[0], pieces[3], pieces[2]);
    return 0;
}
