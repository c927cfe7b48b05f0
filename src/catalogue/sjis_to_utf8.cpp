#include "catalogue/sjis_to_utf8.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// constexpr so the fast table below can be derived from it at compile time;
// the extern declaration in the header keeps it visible to other files.
constexpr unsigned char SjisRows[39][189][3] = {
#include "catalogue/sjis_table.inc"
};

namespace {

// UTF-8 bytes in [0..2] and their count in [3]. The converter stores all
// four bytes at once and advances by the count; the stray count byte is
// overwritten by the next write or cut off at the end.
struct Entry {
    unsigned char bytes[4];
};

constexpr int kTableRows = 39;
constexpr int kTrailFirst = 0x40;
constexpr int kTrailLast = 0xFC;

struct FastTables {
    // Row in `entries` for every byte that starts a two-byte code; lead
    // bytes without characters (0x7F, 0x80, 0x85-0x87, 0xEB-0xFF) point to
    // the empty last row.
    std::array<unsigned char, 256> rowOfLead{};
    // 256 entries per row so out-of-range trail bytes need no test:
    // their entries are empty, which drops them together with the lead.
    std::array<std::array<Entry, 256>, kTableRows + 1> entries{};
};

constexpr FastTables makeFastTables()
{
    FastTables t;
    for (int lead = 0; lead < 256; ++lead)
        t.rowOfLead[lead] = kTableRows;
    int row = 0;
    for (int lead = 0x81; lead <= 0xEA; ++lead) {
        if ((lead >= 0x85 && lead <= 0x87) || (lead >= 0xA0 && lead <= 0xDF))
            continue;
        t.rowOfLead[lead] = static_cast<unsigned char>(row);
        for (int trail = kTrailFirst; trail <= kTrailLast; ++trail) {
            const unsigned char *src = SjisRows[row][trail - kTrailFirst];
            Entry &e = t.entries[row][trail];
            unsigned char len = 0;
            for (int i = 0; i < 3; ++i) {
                e.bytes[i] = src[i];
                if (src[i] != 0)
                    len = static_cast<unsigned char>(i + 1);
            }
            e.bytes[3] = len;
        }
        ++row;
    }
    return t;
}

constexpr FastTables kFast = makeFastTables();
static_assert(kFast.rowOfLead[0xEA] == kTableRows - 1, "lead byte ranges out of step with the table");

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// High bit of each byte set where the byte is >= 0x7F, i.e. not copied
// through. Bytes above the first such byte may be flagged spuriously by a
// carry, which is harmless because only the first one is ever used.
inline std::uint64_t nonAsciiMask(std::uint64_t w)
{
    return (w | (w + kOnes)) & kHighBits;
}

// Number of bytes at p, before the first one flagged in mask (mask != 0).
inline int asciiPrefix(const unsigned char *p, std::uint64_t mask)
{
    if constexpr (std::endian::native == std::endian::little) {
        return std::countr_zero(mask) / 8;
    } else {
        int n = 0;
        while (p[n] <= 0x7E)
            ++n;
        return n;
    }
}

} // namespace

std::string SjisToUtf8(std::string_view text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *const end = p + text.size();

    // Worst case: ASCII stays 1 byte, a two-byte code becomes at most 3.
    // +8 covers the 4-byte entry store and the 8-byte ASCII store.
    std::string result;
    result.resize(text.size() + text.size() / 2 + 8);
    char *const outBegin = result.data();
    char *out = outBegin;

    while (p != end) {
        // ASCII runs, eight bytes at a time. Storing the word before the
        // test is fine: bytes past the ASCII prefix get overwritten.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            std::memcpy(out, &w, 8);
            const std::uint64_t mask = nonAsciiMask(w);
            if (mask != 0) {
                const int n = asciiPrefix(p, mask);
                p += n;
                out += n;
                break;
            }
            p += 8;
            out += 8;
        }

        // Everything else, one character at a time, until an ASCII byte
        // with a full word behind it hands control back to the loop above.
        while (p != end) {
            const unsigned b = *p;
            if (b <= 0x7E) {
                if (end - p >= 8)
                    break;
                *out++ = static_cast<char>(b);
                ++p;
                continue;
            }
            if (b - 0xA0 < 0x40) { // half-width katakana and 0xA0: dropped
                ++p;
                continue;
            }
            if (end - p < 2) { // lead byte at the very end
                p = end;
                break;
            }
            const Entry &e = kFast.entries[kFast.rowOfLead[b]][p[1]];
            std::memcpy(out, e.bytes, 4);
            out += e.bytes[3];
            p += 2;
        }
    }

    result.resize(static_cast<std::size_t>(out - outBegin));
    return result;
}
