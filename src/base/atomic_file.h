#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvel {

// Reads a whole regular file. Throws OrvelError "Unable to open file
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
// Throws OrvelError "Unable to create file "<path>"" when the file cannot be
// created, written or put in place; the old file is then left as it was.
void WriteFileAtomically(const std::string& path, std::string_view bytes, bool syncToDisk = true);

} // namespace orvel
