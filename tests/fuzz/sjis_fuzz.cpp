// The Shift_JIS converter: always valid UTF-8, bounded size, and the same
// result as a plain byte-by-byte reading of the table.
#include "catalogue/sjis_to_utf8.h"

#include "support/core_test_support.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace orvel;

namespace {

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
