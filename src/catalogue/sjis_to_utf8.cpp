#include "catalogue/sjis_to_utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orvel {

// constexpr so the fast table below can be derived from it at compile time;
// the extern declaration in the header keeps it visible to other files.
constexpr unsigned char SjisRows[39][189][3] = {
#include "catalogue/sjis_table.inc"
};

namespace {

using Byte = unsigned char;

// UTF-8 bytes in [0..2] and their count in [3]. A character is written as
// one 4-byte store followed by advancing the count; the stray count byte
// is overwritten by the next write or cut off at the end.
struct Entry {
    Byte bytes[4];
};

constexpr int kTableRows = 39;

struct FastTables {
    // Row in `entries` for every byte that starts a two-byte code; lead
    // bytes without characters (0x7F, 0x80, 0x85-0x87, 0xEB-0xFF) point to
    // the empty last row.
    std::array<Byte, 256> rowOfLead{};
    // 256 entries per row so out-of-range trail bytes need no test:
    // their entries are empty, which drops them together with the lead.
    std::array<std::array<Entry, 256>, kTableRows + 1> entries{};
};

constexpr FastTables MakeFastTables()
{
    FastTables t;
    for (int lead = 0; lead < 256; ++lead)
        t.rowOfLead[lead] = kTableRows;
    for (int row = 0; row < kTableRows; ++row) {
        const int lead = SjisLeadBytes[static_cast<std::size_t>(row)];
        t.rowOfLead[lead] = static_cast<Byte>(row);
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const Byte* src = SjisRows[row][trail - 0x40];
            Entry& e = t.entries[row][trail];
            Byte length = 0;
            for (int i = 0; i < 3; ++i) {
                e.bytes[i] = src[i];
                if (src[i] != 0)
                    length = static_cast<Byte>(i + 1);
            }
            e.bytes[3] = length;
        }
    }
    return t;
}

constexpr FastTables kFast = MakeFastTables();
static_assert(kFast.rowOfLead[0xEA] == kTableRows - 1, "lead byte ranges out of step with the table");

inline void AppendCode(char*& out, unsigned lead, unsigned trail)
{
    const Entry& e = kFast.entries[kFast.rowOfLead[lead]][trail];
    std::memcpy(out, e.bytes, 4);
    out += e.bytes[3];
}

// Converts the character at p (p < end) and returns the position after it.
inline const Byte* ConvertChar(const Byte* p, const Byte* end, char*& out)
{
    const unsigned b = *p;
    if (b <= 0x7E) {
        *out++ = static_cast<char>(b);
        return p + 1;
    }
    if (b - 0xA0 < 0x40) // half-width katakana and 0xA0: dropped
        return p + 1;
    if (end - p < 2) // lead byte without a trail byte
        return end;
    AppendCode(out, b, p[1]);
    return p + 2;
}

// Mixed text switches between ASCII and two-byte characters every few
// bytes, so a byte-by-byte loop spends most of its time on mispredicted
// branches. Instead, each 64-byte block is classified at once (SSE2, or
// 64-bit word arithmetic elsewhere), its lead bytes are found with bit
// operations, and only the two-byte codes are visited, copying the ASCII
// between them in one go.
constexpr std::ptrdiff_t kBlock = 64;
constexpr std::ptrdiff_t kPiece = 16; // ASCII is copied in fixed-size pieces

constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;

struct BlockMasks {
    std::uint64_t twoByte;   // bytes that start a two-byte code when not a trail
    std::uint64_t halfWidth; // 0xA0-0xDF
};

#if defined(__SSE2__)

inline BlockMasks ClassifyBlock(const Byte* p)
{
    BlockMasks m{0, 0};
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i atLeast7F = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x7F)), v);
        // b - 0xA0 < 0x40 unsigned, done as a signed compare on b - 0x20.
        const __m128i halfWidth = _mm_cmplt_epi8(_mm_sub_epi8(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(-64));
        const auto twoByte = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(halfWidth, atLeast7F)));
        m.twoByte |= std::uint64_t{twoByte} << (16 * k);
        m.halfWidth |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(halfWidth))} << (16 * k);
    }
    return m;
}

#else

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

// Byte k of the word is p[k] on any platform.
inline std::uint64_t LoadLittleEndian(const Byte* p)
{
    std::uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, 8);
    } else {
        for (int k = 7; k >= 0; --k)
            w = (w << 8) | p[k];
    }
    return w;
}

// One bit per byte (byte k -> bit k) from the high bit of each byte.
inline std::uint64_t HighBitsToMask(std::uint64_t x)
{
    return ((x & kHigh) * 0x02040810204081ULL) >> 56;
}

inline BlockMasks ClassifyBlock(const Byte* p)
{
    BlockMasks m{0, 0};
    for (int k = 0; k < 8; ++k) {
        const std::uint64_t w = LoadLittleEndian(p + 8 * k);
        const std::uint64_t high = w & kHigh;
        const std::uint64_t atLeast7F = high | (((w & kLow7) + kOnes) & kHigh);
        const std::uint64_t halfWidth = high & ((w << 1) ^ (w << 2)); // 101xxxxx or 110xxxxx
        m.twoByte |= HighBitsToMask(atLeast7F & ~halfWidth) << (8 * k);
        m.halfWidth |= HighBitsToMask(halfWidth) << (8 * k);
    }
    return m;
}

#endif

// Lead bytes among the two-byte-class bytes of a block that starts on a
// character boundary. Every byte after a non-class byte is a boundary, so
// within each run of class bytes the bytes at even offsets from the run's
// start are leads and the others their trails.
inline std::uint64_t LeadBytesOf(std::uint64_t twoByte)
{
    const std::uint64_t starts = twoByte & ~(twoByte << 1);
    // Adding a run's start bit carries through the run and clears it.
    const std::uint64_t evenStartRuns = twoByte & ~(twoByte + (starts & kEvenBits));
    const std::uint64_t oddStartRuns = twoByte & ~evenStartRuns;
    return (evenStartRuns & kEvenBits) | (oddStartRuns & ~kEvenBits);
}

// Copies n ASCII bytes in 16-byte pieces. Up to 16 bytes beyond the end
// are read and written; what follows overwrites the written ones. The
// first piece is copied even for n == 0: most gaps are short, and a test
// on their length would mispredict.
inline void CopyAscii(char*& out, const Byte* src, std::ptrdiff_t n)
{
    std::memcpy(out, src, kPiece);
    for (std::ptrdiff_t i = kPiece; i < n; i += kPiece)
        std::memcpy(out + i, src + i, kPiece);
    out += n;
}

// Converts the 64-byte block at p, which starts on a character boundary
// and has at least kPiece more bytes behind it, and returns the position
// after it: p + 64, or p + 65 when its last byte is a lead byte.
inline const Byte* ConvertBlock(const Byte* p, const Byte* end, char*& out)
{
    const BlockMasks m = ClassifyBlock(p);
    std::uint64_t leads = LeadBytesOf(m.twoByte);
    if ((m.halfWidth & ~(leads << 1)) != 0) {
        // Half-width katakana between characters: rare, walk the block.
        const Byte* next = p;
        while (next < p + kBlock)
            next = ConvertChar(next, end, out);
        return next;
    }
    std::ptrdiff_t pos = 0;
    while (leads != 0) {
        const int lead = std::countr_zero(leads);
        leads &= leads - 1;
        CopyAscii(out, p + pos, lead - pos);
        AppendCode(out, p[lead], p[lead + 1]);
        pos = lead + 2;
    }
    if (pos < kBlock) {
        CopyAscii(out, p + pos, kBlock - pos);
        pos = kBlock;
    }
    return p + pos;
}

// Reserves the worst-case output. Large fresh buffers come straight from
// mmap, and faulting them in 4 KB pages can cost more than the whole
// conversion (especially in VMs); ask for huge pages. It is only a hint.
void ReserveOutput(std::string& s, std::size_t size)
{
    s.reserve(size);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (size >= 4 * kHugePage) {
        const auto data = reinterpret_cast<std::uintptr_t>(s.data());
        const std::uintptr_t first = (data + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t last = (data + size) & ~(kHugePage - 1);
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
}

// Output is built in a stack buffer, a chunk of input at a time, and
// appended to the result: the buffer stays in cache, and the result is
// written once instead of being zero-filled first.
constexpr std::ptrdiff_t kChunk = 8192;
// The last block of a chunk may start on its final byte and take 65 bytes;
// each input byte yields at most 1.5 output bytes, and the 16- and 4-byte
// stores may write a little past the output.
constexpr std::size_t kScratchSize = (kChunk + kBlock + 1) * 3 / 2 + kPiece + 4;

} // namespace

std::string SjisToUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const Byte*>(text.data());
    const auto* const end = p + text.size();

    // Worst case: ASCII stays 1 byte, a two-byte code becomes at most 3.
    std::string result;
    ReserveOutput(result, text.size() + text.size() / 2);

    char scratch[kScratchSize];
    while (p < end) {
        char* out = scratch;
        const Byte* const chunkEnd = p + std::min(end - p, kChunk);
        while (p < chunkEnd) {
            // Blocks read up to kPiece bytes past their end; the last few
            // bytes of the text go one character at a time.
            if (end - p >= kBlock + kPiece)
                p = ConvertBlock(p, end, out);
            else
                p = ConvertChar(p, end, out);
        }
        result.append(scratch, static_cast<std::size_t>(out - scratch));
    }
    return result;
}

} // namespace orvel
