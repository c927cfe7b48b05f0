#pragma once

// LZH archives through libarchive: -lh0-, -lh5-, -lh6- and -lh7- with the
// headers of the common archivers, about three times as fast as liblhasa.

#include <cstdint>
#include <string>

namespace orvel {

class TExtractionRun;
struct TExtractControl;

struct TLibarchiveScan {
    bool recognised = false; // libarchive took it for an LZH archive
    bool clean = false;      // every header read, to the end, without a warning
    int entries = 0;
    std::uint64_t announced = 0; // the sizes of the files, as their headers give them
    bool cancelled = false;
};
// Reads the headers; looks at control's cancel between them.
TLibarchiveScan ScanWithLibarchive(const std::string& archivePath, const TExtractControl* control);

// Extracts every regular file through run, flattened. UnlhaOk when the
// archive was read to its end, else the UnlhaResult it stopped at (for
// TExtractionRun::Finish).
int ExtractWithLibarchive(const std::string& archivePath, TExtractionRun& run);

} // namespace orvel
