// The Shift_JIS converter: always valid UTF-8, bounded size, and the same
// result as a plain byte-by-byte reading of the tables.
#include "catalogue/sjis_to_utf8.h"

#include "support/core_test_support.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace orvel;

namespace {

// The table entry of a two-byte code, or nullptr when no table has a row
// for its lead byte.
const unsigned char* TableEntry(unsigned lead, unsigned trail)
{
    int row = -1;
    if (lead >= 0x81 && lead <= 0x84)
        row = static_cast<int>(lead - 0x81);
    else if (lead >= 0x88 && lead <= 0x9F)
        row = static_cast<int>(lead - 0x88 + 4);
    else if (lead >= 0xE0 && lead <= 0xEA)
        row = static_cast<int>(lead - 0xE0 + 28);
    if (row >= 0)
        return SjisRows[row][trail - 0x40];
    if (lead == 0x87)
        return SjisCp932Rows[0][trail - 0x40];
    if (lead == 0xED || lead == 0xEE)
        return SjisCp932Rows[lead - 0xED + 1][trail - 0x40];
    if (lead >= 0xFA && lead <= 0xFC)
        return SjisCp932Rows[lead - 0xFA + 3][trail - 0x40];
    return nullptr;
}

void AppendEntry(std::string& out, const unsigned char* entry)
{
    for (int i = 0; i < 3 && entry[i] != 0; ++i)
        out += static_cast<char>(entry[i]);
}

// The converter's rules one byte at a time, straight from the tables.
std::string Reference(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b <= 0x7E) {
            out += static_cast<char>(b);
            ++i;
        } else if (b >= 0xA0 && b <= 0xDF) {
            if (b >= 0xA1)
                AppendEntry(out, SjisHalfWidthKatakana[b - 0xA1]);
            ++i;
        } else if (i + 1 == text.size()) {
            ++i;
        } else {
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            if (trail >= 0x40 && trail <= 0xFC)
                if (const unsigned char* entry = TableEntry(b, trail))
                    AppendEntry(out, entry);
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
    FUZZ_CHECK(utf8.size() <= size * 3); // a half-width katakana byte is 3 in UTF-8
    FUZZ_CHECK(utf8 == Reference(text));
    return 0;
}
