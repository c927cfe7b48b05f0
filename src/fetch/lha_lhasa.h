#pragma once

// LZH archives through liblhasa, which decodes every LHA method and the
// headers of every port; libarchive is faster where it can read an archive
// at all.

#include <cstdint>
#include <string>

namespace orvel {

// What a look at the headers alone shows.
struct TLhasaScan {
    int entries = 0;
    // An entry libarchive cannot decode as lhasa does: a method other than
    // -lh0-, -lh5-, -lh6- or -lh7- (directories aside), or a MacBinary
    // wrapper that MacLHA puts around a file.
    bool needsLhasa = false;
    // An entry to be checked in a pass of its own before it is extracted.
    bool macBinary = false;
};
TLhasaScan ScanWithLhasa(const std::string& archivePath);

// Extracts every regular file into the open destination folder, flattened,
// each checked against its length and CRC; an UnlhaResult.
int ExtractWithLhasa(const std::string& archivePath, int dirFd, std::uint64_t& budget, const TLhasaScan& scan);

} // namespace orvel
