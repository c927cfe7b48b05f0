#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvel {

class TStream;

// Byte-string helpers for picking values out of HTML lines. They do not
// parse HTML or care about encodings: every byte is one character, and only
// ASCII letters fold when case is ignored. Positions count from 1; 0 means
// not found.

// The part of s after the last c; empty when c is missing or last.
std::string AfterLastChar(char c, std::string_view s);
// The last "/" segment of a URL or path: a download link's file name.
std::string LastPathSegment(std::string_view s);
// The value of a link's last query parameter.
std::string AfterLastEquals(std::string_view s);

// The whole content of a stream; leaves its position at the end.
// Throws TOrvelError "Stream read error" if fewer bytes arrive than its size.
std::string StreamToText(TStream& stream);

// First occurrence of needle in haystack ignoring ASCII letter case; always
// 0 for an empty needle.
std::size_t PosNoCase(std::string_view needle, std::string_view haystack);
inline bool ContainsNoCase(std::string_view needle, std::string_view haystack)
{
    return PosNoCase(needle, haystack) > 0;
}

// The text between the first opening marker and the first closing marker
// after it; empty when either is missing.
std::string TextBetween(std::string_view s, std::string_view open, std::string_view close);

// "1234567" -> "1,234,567". Does not check that the characters are digits.
std::string GroupThousands(std::string_view s);
// The digits of s, grouped, left-padded with blanks to 8 characters.
std::string FormatSizeField(std::string_view s);
// s preceded by copies of c up to width characters.
std::string PadLeft(char c, std::string_view s, std::size_t width);

} // namespace orvel
