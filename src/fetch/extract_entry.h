#pragma once

// What both LZH decoders share when they write an entry: the destination
// folder, files that get their names only once the whole archive has been
// read, the flattened name rule, cancelling, and the bound on what one
// extraction writes.

#include "fetch/unlha_archive.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
// it (UTF-8): its part after the last "/", "\" or ":" (a drive or volume,
// "C:" or "Work:"), when that part names one plain file ("..", a control
// character, the extraction's own temporary names and the like do not);
// else empty.
std::string FlattenedName(std::string_view archiveName);

// Whether the asker has cancelled; never without control.
inline bool IsCancelled(const TExtractControl* control)
{
    return control != nullptr && control->cancel.load(std::memory_order_relaxed);
}

// Adds b to a without passing the largest value: header sizes are summed.
inline std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// One block of an entry's data, as a decoder hands it over.
enum class BlockResult { Data, End, EntryFailed, Damaged };
using BlockReader = std::function<BlockResult(const void*& data, std::size_t& size)>;

// One extraction's files in the destination. Each entry is written to a
// hidden temporary file; all of them get their real names only in Finish,
// in archive order, so that a cancelled extraction leaves the destination
// as it found it. Temporaries not named are removed with the run.
class TExtractionRun {
public:
    TExtractionRun(int dirFd, std::uint64_t limit, TExtractControl* control);
    ~TExtractionRun();
    TExtractionRun(const TExtractionRun&) = delete;
    TExtractionRun& operator=(const TExtractionRun&) = delete;

    bool Cancelled() const { return IsCancelled(control_); }
    // What may still be written.
    std::uint64_t Budget() const { return budget_; }

    // An entry that failed before anything of it was written (an
    // UnlhaResult); kept in archive order with the others.
    void Fail(int result);

    // Writes an entry's data, read block by block, to a temporary file for
    // name; announced is its size as its header gives it, and no more is
    // read. verify, given the bytes written, says whether they are whole
    // and right. UnlhaOk: kept for Finish. UnlhaEntryFailed,
    // UnlhaWriteFailed: the entry left nothing, the rest may go on.
    // UnlhaDamaged, UnlhaTooLarge, UnlhaCancelled: the extraction stops
    // there, with Finish.
    int Write(const std::string& name, std::uint64_t announced, const BlockReader& read,
              const std::function<bool(std::uint64_t written)>& verify, std::int64_t mtime);

    // Ends the run: stop is UnlhaOk when the archive was read to its end,
    // else why it stopped. Gives the entries kept their names (unless
    // cancelled) and returns the extraction's UnlhaResult.
    int Finish(int stop);

private:
    struct Entry {
        std::string temp; // empty for a failed entry
        std::string name;
        int result = 0;
    };

    int dirFd_;
    std::uint64_t budget_;
    TExtractControl* control_;
    std::vector<Entry> entries_;
};

} // namespace orvel
