/*
 * Cuts values out of HTML lines and links, and lays out numbers for display. TextBetween rests on
 * PosNoCase, the link helpers on AfterLastChar, and FormatSizeField on GroupThousands and PadLeft.
 * Missing text gives an empty string; only StreamToText can fail on its input, through ReadAll.
 */
#include "net/html_text.h"

#include "base/ascii.h"
#include "net/download_stream.h"

#include <cstring>

namespace orvel {

std::string AfterLastChar(char c, std::string_view s)
{
    const std::size_t p = s.rfind(c);
    if (p == std::string_view::npos)
        return {};
    return std::string(s.substr(p + 1));
}

// A link that ends in "/" gives an empty name.
std::string LastPathSegment(std::string_view s)
{
    return AfterLastChar('/', s);
}

std::string AfterLastEquals(std::string_view s)
{
    return AfterLastChar('=', s);
}

std::string StreamToText(TStream& stream)
{
    // Only the low 32 bits of the size count, as for every 32-bit stream.
    const auto n = static_cast<std::int32_t>(static_cast<std::uint32_t>(stream.GetSize()));
    // A size whose low 32 bits read as negative also gives an empty text, and the position is then
    // left where it was.
    if (n <= 0)
        return {};
    std::string text(static_cast<std::size_t>(n), '\0');
    stream.SetPosition(0);
    stream.ReadAll(text.data(), n);
    return text;
}

std::size_t PosNoCase(std::string_view needle, std::string_view haystack)
{
    const std::size_t n = needle.size();
    if (n == 0 || n > haystack.size())
        return 0;
    const auto* h = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto* k = reinterpret_cast<const unsigned char*>(needle.data());
    const unsigned char first = AsciiLower(k[0]);
    const unsigned char firstUpper = AsciiUpper(first);
    // The last start where needle still fits; the length check above keeps this from wrapping
    // below zero.
    const std::size_t last = haystack.size() - n;
    for (std::size_t i = 0; i <= last; ++i) {
        // Equal when the first byte has no letter case, so one exact byte search is enough. A
        // letter is tested in both cases at each position instead.
        if (first == firstUpper) {
            // Markers mostly start with '<': memchr finds the candidates.
            const void* found = std::memchr(h + i, first, last - i + 1);
            if (!found)
                return 0;
            i = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - h);
        } else if (h[i] != first && h[i] != firstUpper) {
            continue;
        }
        // The first byte has matched already. i is at most last, so h[i + j] stays inside
        // haystack.
        std::size_t j = 1;
        while (j < n && AsciiLower(h[i + j]) == AsciiLower(k[j]))
            ++j;
        if (j == n)
            return i + 1;
    }
    return 0;
}

std::string TextBetween(std::string_view s, std::string_view open, std::string_view close)
{
    const std::size_t p = PosNoCase(open, s);
    if (p == 0)
        return {};
    // p counts from 1. For "<b>12</b>" with markers "<b>" and "</b>", p is 1, rest is "12</b>", q
    // is 3, and the first 2 characters are returned.
    const std::string_view rest = s.substr(p - 1 + open.size());
    const std::size_t q = PosNoCase(close, rest);
    if (q == 0)
        return {};
    return std::string(rest.substr(0, q - 1));
}

std::string GroupThousands(std::string_view s)
{
    std::string result;
    result.reserve(s.size() + s.size() / 3);
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes before every character whose distance from the end is
        // a positive multiple of three.
        if (i > 0 && (n - i) % 3 == 0)
            result += ',';
        result += s[i];
    }
    return result;
}

// "12,345 KB" becomes "12345", then "12,345" behind two blanks. Without digits the result is 8
// blanks; a longer number is not cut.
std::string FormatSizeField(std::string_view s)
{
    std::string digits;
    for (char c : s)
        if (c >= '0' && c <= '9')
            digits += c;
    return PadLeft(' ', GroupThousands(digits), 8);
}

std::string PadLeft(char c, std::string_view s, std::size_t width)
{
    std::string result;
    // Sizes are unsigned, so the subtraction is made only when s is shorter than width.
    if (s.size() < width)
        result.assign(width - s.size(), c);
    result += s;
    return result;
}

} // namespace orvel
