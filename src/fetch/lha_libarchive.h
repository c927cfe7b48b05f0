#pragma once

// LZH archives through libarchive: -lh0-, -lh5-, -lh6- and -lh7- with the
// headers of the common archivers, about three times as fast as liblhasa.

#include <cstdint>
#include <string>

namespace orvel {

struct TLibarchiveScan {
    bool recognised = false; // libarchive took it for an LZH archive
    bool clean = false;      // every header read, to the end, without a warning
    int entries = 0;
};
TLibarchiveScan ScanWithLibarchive(const std::string& archivePath);

// Extracts every regular file into the open destination folder, flattened;
// an UnlhaResult.
int ExtractWithLibarchive(const std::string& archivePath, int dirFd, std::uint64_t& budget);

} // namespace orvel
