/*
 * Keeps a growing byte buffer in one realloc'd block, with a size, a position and a capacity that
 * are all 32-bit. Write extends the size and asks SetCapacity for room, which leaves the rounding
 * and the allocation to Reallocate. Sums are made in 64 bits and checked or clamped before they
 * are narrowed, so none wraps. The position may lie outside the data after a Seek; Read and Write
 * each deal with that themselves.
 */
#include "net/download_stream.h"

#include "base/atomic_file.h"
#include "base/orvel_error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace orvel {

namespace {
constexpr std::int64_t MaxStreamSize = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t BlockSize = 102400;

[[noreturn]] void ThrowOutOfMemory()
{
    throw TOrvelError(ErrorText(QT_TRANSLATE_NOOP("TOrvelError", "Out of memory while expanding memory stream")));
}
} // namespace

void TStream::WriteAll(const void* buffer, std::int32_t count)
{
    if (Write(buffer, count) != count)
        throw TOrvelError(ErrorText(QT_TRANSLATE_NOOP("TOrvelError", "Stream write error")));
}

// A short read throws too, but the position has by then moved past the bytes that were read.
void TStream::ReadAll(void* buffer, std::int32_t count)
{
    if (Read(buffer, count) != count)
        throw TOrvelError(ErrorText(QT_TRANSLATE_NOOP("TOrvelError", "Stream read error")));
}

TDownloadSTream::~TDownloadSTream()
{
    Clear();
}

void TDownloadSTream::Clear()
{
    size_ = 0;
    position_ = 0;
    SetCapacity(0);
}

// Unlike Clear, keeps the block and its capacity, so the next writes can reuse them without
// allocating.
void TDownloadSTream::Empty()
{
    size_ = 0;
    position_ = 0;
}

// Rewrites newCapacity to the capacity really taken and returns the block for it, leaving the
// members for SetCapacity to update.
char* TDownloadSTream::Reallocate(std::int32_t& newCapacity)
{
    std::int64_t n = newCapacity;
    if (n < 0) {
        n = 0;
    } else {
        // Growth is at least a quarter, then rounded up to whole blocks, so that many small writes
        // do not each reallocate. With 1024000 held, a request for 1024001 becomes 1280000 and
        // then 13 blocks, 1331200.
        const std::int64_t grown = std::int64_t{capacity_} * 5 / 4;
        if (n > capacity_ && n < grown)
            n = grown;
        n = (n + BlockSize - 1) / BlockSize * BlockSize;
        // The last block is cut short at the 32-bit limit.
        n = std::min(n, MaxStreamSize);
    }
    newCapacity = static_cast<std::int32_t>(n);
    if (n == capacity_)
        return memory_;
    if (n == 0) {
        std::free(memory_);
        return nullptr;
    }
    char* block = static_cast<char*>(std::realloc(memory_, static_cast<std::size_t>(n)));
    if (block == nullptr)
        ThrowOutOfMemory(); // the old block stays the stream's
    return block;
}

void TDownloadSTream::SetCapacity(std::int32_t newCapacity)
{
    // Both members change only after Reallocate has returned: when it throws, the old block and
    // capacity still match.
    memory_ = Reallocate(newCapacity);
    capacity_ = newCapacity;
}

void TDownloadSTream::SetSize(std::int32_t newSize)
{
    newSize = std::max<std::int32_t>(newSize, 0);
    SetCapacity(newSize);
    // The size is the one asked for, not the rounded capacity; a position beyond it is pulled back
    // to the new end.
    size_ = std::min(newSize, capacity_);
    position_ = std::min(position_, size_);
}

std::int32_t TDownloadSTream::Read(void* buffer, std::int32_t count)
{
    if (size_ <= 0 || position_ < 0 || position_ >= size_ || count <= 0)
        return 0;
    // Near the end the count is cut: at position 8 of 10 bytes, a request for 5 gives 2.
    const std::int32_t n = std::min(size_ - position_, count);
    std::memcpy(buffer, memory_ + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int32_t TDownloadSTream::Write(const void* buffer, std::int32_t count)
{
    // A negative position would write before the block: refuse, and let
    // WriteAll report the short write.
    if (count <= 0 || position_ < 0)
        return 0;
    const std::int64_t end = std::int64_t{position_} + count;
    // Checked before anything changes, so a refused write leaves the data and the position as they
    // were.
    if (end > MaxStreamSize)
        ThrowOutOfMemory();
    if (end > size_) {
        if (end > capacity_)
            SetCapacity(static_cast<std::int32_t>(end));
        // Bytes skipped by a seek past the end read as zeros, not as
        // whatever the block held before.
        if (position_ > size_)
            std::memset(memory_ + size_, 0, static_cast<std::size_t>(position_ - size_));
        size_ = static_cast<std::int32_t>(end);
    }
    std::memcpy(memory_ + position_, buffer, static_cast<std::size_t>(count));
    position_ = static_cast<std::int32_t>(end);
    return count;
}

std::int32_t TDownloadSTream::Seek(std::int32_t offset, std::uint16_t origin)
{
    std::int64_t base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: base = size_; break;
    default: return position_;
    }
    // The result may be negative or past the end: nothing is allocated until a Write comes. An
    // unknown origin leaves the position where it is.
    position_ = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(base + offset, std::numeric_limits<std::int32_t>::min(), MaxStreamSize));
    return position_;
}

void TDownloadSTream::SaveToStream(TStream& destination) const
{
    // Copies from the first byte whatever the position, which stays put.
    if (size_ > 0)
        destination.WriteAll(memory_, size_);
}

void TDownloadSTream::SaveToFile(const std::string& fileName) const
{
    // A downloaded body can be fetched again: no wait for the disk.
    WriteFileAtomically(fileName, std::string_view(memory_, static_cast<std::size_t>(size_)), false);
}

} // namespace orvel
