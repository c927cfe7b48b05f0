#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// Reads a whole regular file. Throws TOrvelError "Unable to open file
// "<path>"" when it cannot be opened or is not a regular file (a folder).
std::string ReadWholeFile(const std::string& path);

// Reads at most maxBytes from the start of a regular file; size receives the
// file's whole size. Throws as ReadWholeFile.
std::string ReadFileStart(const std::string& path, std::size_t maxBytes, std::uint64_t& size);

// Replaces the file at path with bytes. The new content goes to a temporary
// file in the same folder that is renamed over the old one only once it is
// complete, so a failure or a crash at any moment leaves either the old file
// or the new one, never a truncated mix. With syncToDisk the content also
// reaches the disk before the rename, so it survives a power loss as well;
// that costs a wait for the disk, worth it for what cannot be fetched again.
// Throws TOrvelError "Unable to create file "<path>"", with the reason in
// plain words ("disk full"), when the file cannot be created, written or put
// in place; the old file is then left as it was.
void WriteFileAtomically(const std::string& path, std::string_view bytes, bool syncToDisk = true);

// The same, written in blocks; after each, keepGoing(bytes written so far)
// says whether to go on. When it says no, the temporary file is removed, the
// old file stays as it was, and the result is false.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool syncToDisk,
                         const std::function<bool(std::uint64_t written)>& keepGoing);

// A file's new content written beside it and not yet in place: Commit puts
// it in place with a rename; one never committed is removed when it goes.
// Several files are replaced together so: each is prepared first, and only
// once all are, each is committed. Throws TOrvelError as
// WriteFileAtomically does, the file's old content left as it was.
class TPreparedFile {
public:
    TPreparedFile(std::string path, std::string_view bytes, bool syncToDisk = true);
    ~TPreparedFile();
    TPreparedFile(const TPreparedFile&) = delete;
    TPreparedFile& operator=(const TPreparedFile&) = delete;
    void Commit();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::string temporary_;
};

// True when no process has the id pid any more (the C library's kill with
// signal 0 says so); a process of another user still counts as running.
bool ProcessIsGone(long pid);

// Whether entry, a name in a folder, is a temporary file that
// WriteFileAtomically left there when its process died while saving the
// file named target (any file when target is empty), and that process is
// gone: only such files may be removed, nothing else of a folder.
bool IsStaleTemporaryOf(std::string_view entry, std::string_view target);

// Removes from folder the stale temporary files (IsStaleTemporaryOf) of the
// files named targets, or of any file when targets is empty. entries: the
// folder's names, as the caller listed them. Failures to remove are
// ignored: the file is tried again at the next start.
void RemoveStaleTemporaries(const std::string& folder, const std::vector<std::string>& entries,
                            const std::vector<std::string>& targets);

} // namespace orvel
