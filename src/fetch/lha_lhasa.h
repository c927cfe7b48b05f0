#pragma once

// LZH archives through liblhasa, which decodes every LHA method and the
// headers of every port; libarchive is faster where it can read an archive
// at all.

#include <cstdint>
#include <string>

namespace orvel {

class TExtractionRun;
struct TExtractControl;

// What a look at the headers alone shows.
struct TLhasaScan {
    int entries = 0;
    // An entry libarchive cannot decode as lhasa does: a method other than
    // -lh0-, -lh5-, -lh6- or -lh7- (directories aside), or a MacBinary
    // wrapper that MacLHA puts around a file.
    bool needsLhasa = false;
    // The sizes of the files, as their headers give them.
    std::uint64_t announced = 0;
    bool cancelled = false;
};
// Reads the headers; looks at control's cancel between them.
TLhasaScan ScanWithLhasa(const std::string& archivePath, const TExtractControl* control);

// Extracts every regular file through run, flattened, each checked against
// its length and CRC. UnlhaOk when the archive was read to its end, else
// the UnlhaResult it stopped at (for TExtractionRun::Finish).
int ExtractWithLhasa(const std::string& archivePath, TExtractionRun& run);

} // namespace orvel
