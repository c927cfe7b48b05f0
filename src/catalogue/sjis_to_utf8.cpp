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

// constexpr so the fast table below can be derived from them at compile
// time; the extern declarations in the header keep them visible to other
// files.
constexpr unsigned char SjisRows[39][189][3] = {
#include "catalogue/sjis_table.inc"
};
// SjisCp932Rows and SjisHalfWidthKatakana, defined in the generated file.
#include "catalogue/sjis_cp932_table.inc"

namespace {

using Byte = unsigned char;

// UTF-8 bytes in [0..2] and their count in [3]. A character is written as
// one 4-byte store followed by advancing the count; the stray count byte
// is overwritten by the next write or cut off at the end.
struct Entry {
    Byte bytes[4];
};

constexpr int kJisRows = 39;
constexpr int kCp932Rows = 6;
// Half-width katakana share one row, indexed by the byte itself, so they
// take the same single lookup as a two-byte code.
constexpr int kHalfWidthRow = kJisRows + kCp932Rows;
constexpr int kEmptyRow = kHalfWidthRow + 1;

struct FastTables {
    // Row in `entries` for every byte above 0x7E: lead bytes without
    // characters (0x7F, 0x80, 0x85, 0x86, 0xEB, 0xEC, 0xEF-0xF9, 0xFD-0xFF)
    // point to the empty last row.
    std::array<Byte, 256> rowOf{};
    // 256 entries per row so out-of-range trail bytes need no test:
    // their entries are empty, which drops them together with the lead.
    std::array<std::array<Entry, 256>, kEmptyRow + 1> entries{};
};

constexpr Entry MakeEntry(const Byte* src)
{
    Entry e{};
    for (int i = 0; i < 3; ++i) {
        e.bytes[i] = src[i];
        if (src[i] != 0)
            e.bytes[3] = static_cast<Byte>(i + 1);
    }
    return e;
}

constexpr FastTables MakeFastTables()
{
    FastTables t;
    for (int b = 0; b < 256; ++b)
        t.rowOf[b] = kEmptyRow;
    for (int row = 0; row < kJisRows + kCp932Rows; ++row) {
        const bool jis = row < kJisRows;
        const int lead = jis ? SjisLeadBytes[static_cast<std::size_t>(row)]
                             : SjisCp932LeadBytes[static_cast<std::size_t>(row - kJisRows)];
        t.rowOf[lead] = static_cast<Byte>(row);
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            t.entries[row][trail] =
                MakeEntry(jis ? SjisRows[row][trail - 0x40] : SjisCp932Rows[row - kJisRows][trail - 0x40]);
    }
    for (int b = 0xA0; b <= 0xDF; ++b) {
        t.rowOf[b] = kHalfWidthRow;
        if (b >= 0xA1) // 0xA0 stays empty
            t.entries[kHalfWidthRow][b] = MakeEntry(SjisHalfWidthKatakana[b - 0xA1]);
    }
    return t;
}

constexpr FastTables kFast = MakeFastTables();
static_assert(kFast.rowOf[0xEA] == kJisRows - 1 && kFast.rowOf[0xFC] == kJisRows + kCp932Rows - 1,
              "lead byte ranges out of step with the tables");
// The code page 932 rows can only fill what JIS X 0208 leaves empty: their
// lead bytes are others.
static_assert(
    [] {
        for (const unsigned char lead : SjisCp932LeadBytes)
            for (const unsigned char jisLead : SjisLeadBytes)
                if (lead == jisLead)
                    return false;
        return true;
    }(),
    "a code page 932 row would hide a JIS X 0208 row");

// The character of a two-byte code, or of a half-width katakana byte when
// lead and trail are that byte.
inline void AppendCode(char*& out, unsigned lead, unsigned trail)
{
    const Entry& e = kFast.entries[kFast.rowOf[lead]][trail];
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
    if (b - 0xA0 < 0x40) { // half-width katakana, and 0xA0, which has none
        AppendCode(out, b, b);
        return p + 1;
    }
    if (end - p < 2) // lead byte without a trail byte
        return end;
    AppendCode(out, b, p[1]);
    return p + 2;
}

// Mixed text switches between ASCII and two-byte characters every few
// bytes, so a byte-by-byte loop spends most of its time on mispredicted
// branches. Instead, each 64-byte block is classified at once (SSE2, or
// 64-bit word arithmetic elsewhere), its lead bytes and half-width
// katakana are found with bit operations, and only those characters are
// visited, copying the ASCII between them in one go.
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
inline const Byte* ConvertBlock(const Byte* p, char*& out)
{
    const BlockMasks m = ClassifyBlock(p);
    const std::uint64_t leads = LeadBytesOf(m.twoByte);
    // Half-width bytes that are no lead's trail are characters of their own.
    const std::uint64_t singles = m.halfWidth & ~(leads << 1);
    std::ptrdiff_t pos = 0;
    if (singles == 0) {
        // Most blocks: two-byte codes only.
        for (std::uint64_t rest = leads; rest != 0; rest &= rest - 1) {
            const int at = std::countr_zero(rest);
            CopyAscii(out, p + pos, at - pos);
            AppendCode(out, p[at], p[at + 1]);
            pos = at + 2;
        }
    } else {
        for (std::uint64_t rest = leads | singles; rest != 0; rest &= rest - 1) {
            const int at = std::countr_zero(rest);
            CopyAscii(out, p + pos, at - pos);
            // Without a branch: a single byte is its own trail.
            const int width = 2 - static_cast<int>((singles >> at) & 1);
            AppendCode(out, p[at], p[at + width - 1]);
            pos = at + width;
        }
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
// each input byte yields at most 3 output bytes (a half-width katakana),
// and the 16- and 4-byte stores may write a little past the output.
constexpr std::size_t kScratchSize = (kChunk + kBlock + 1) * 3 + kPiece + 4;

} // namespace

std::string SjisToUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const Byte*>(text.data());
    const auto* const end = p + text.size();

    // Enough when ASCII stays 1 byte and a two-byte code becomes at most 3;
    // half-width katakana (1 byte, 3 in UTF-8) may grow the string later.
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
                p = ConvertBlock(p, out);
            else
                p = ConvertChar(p, end, out);
        }
        result.append(scratch, static_cast<std::size_t>(out - scratch));
    }
    return result;
}

} // namespace orvel
