#pragma once

// What both LZH decoders share when they write an entry: the destination
// folder, files that appear under their name only when complete, the
// flattened name rule and the bound on what one extraction writes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvel {

// A file descriptor closed with its owner.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd = -1) : fd_(fd) {}
    ~TFileDescriptor() { Close(); }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Reset(int fd);
    // False when the kernel reports a late write error.
    bool Close();

private:
    int fd_;
};

// Removes the files that an extraction killed midway left in the
// destination: only names of the pattern extraction uses whose process is
// gone.
void RemoveStaleTempFiles(int dirFd);

// The name an entry gets in the destination, from the archive's name for
// it (UTF-8): its part after the last "/" or "\", when that part names one
// plain file ("..", a control character and the like do not); else empty.
std::string FlattenedName(std::string_view archiveName);

// One block of an entry's data, as a decoder hands it over.
enum class BlockResult { Data, End, EntryFailed, Damaged };
using BlockReader = std::function<BlockResult(const void*& data, std::size_t& size)>;

// Writes an entry's data, read block by block, into a new file named name in
// the destination, taking what it writes from budget; verify, given the
// bytes written, says whether they are whole and right. The file appears
// under its name only then, replacing any earlier one. Returns an
// UnlhaResult: UnlhaDamaged and UnlhaTooLarge mean the extraction cannot go
// on.
int WriteEntry(int dirFd, const std::string& name, std::uint64_t& budget, const BlockReader& read,
               const std::function<bool(std::uint64_t written)>& verify, std::int64_t mtime);

} // namespace orvel
