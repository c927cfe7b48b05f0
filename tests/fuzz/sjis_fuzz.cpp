// The Shift_JIS converter: always valid UTF-8, bounded size, and the same
// result as a plain byte-by-byte reading of the table.
#include "catalogue/sjis_to_utf8.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace orvel;

namespace {

bool IsValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (s.size() - i - 1 < n)
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // No overlong forms, surrogates or values past U+10FFFF.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

int TableRow(unsigned lead)
{
    if (lead >= 0x81 && lead <= 0x84)
        return static_cast<int>(lead - 0x81);
    if (lead >= 0x88 && lead <= 0x9F)
        return static_cast<int>(lead - 0x88 + 4);
    if (lead >= 0xE0 && lead <= 0xEA)
        return static_cast<int>(lead - 0xE0 + 28);
    return -1;
}

// The converter's rules one byte at a time, straight from the table.
std::string Reference(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b <= 0x7E) {
            out += static_cast<char>(b);
            ++i;
        } else if (b >= 0xA0 && b <= 0xDF) {
            ++i;
        } else if (i + 1 == text.size()) {
            ++i;
        } else {
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            const int row = TableRow(b);
            if (row >= 0 && trail >= 0x40 && trail <= 0xFC)
                for (unsigned char c : SjisRows[row][trail - 0x40])
                    if (c != 0)
                        out += static_cast<char>(c);
            i += 2;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = SjisToUtf8(text);
    FUZZ_CHECK(IsValidUtf8(utf8));
    FUZZ_CHECK(utf8.size() * 2 <= size * 3 + 4);
    FUZZ_CHECK(utf8 == Reference(text));
    return 0;
}
