#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace orvel {

// What Unlha returns. When several entries fail, the first failure is kept.
enum UnlhaResult : int {
    UnlhaOk = 0,
    UnlhaBadCommand = 1,     // Unlha: not an e command with two quoted paths
    UnlhaNoDestination = 2,  // the destination folder does not exist
    UnlhaCannotOpen = 3,     // the archive cannot be opened or is no LZH archive
    UnlhaDamaged = 4,        // a damaged or truncated archive: extraction stopped there
    UnlhaEntryFailed = 5,    // an entry's data failed: CRC error, unsupported method, bad data
    UnlhaWriteFailed = 6,    // a file could not be written or given its name
    UnlhaTooLarge = 7,       // the files would pass ExtractionLimit: extraction stopped there
    UnlhaCancelled = 8,      // the asker cancelled: nothing of this extraction was kept
    UnlhaNothingWritten = 9, // read to its end, but no file could be written (all skipped or failed, or none)
};

// Shared with the thread that runs an extraction: the asker sets cancel, the extraction reports what
// it has written and what the archive's headers announce.
struct TExtractControl {
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> written{0};   // bytes of members written so far
    std::atomic<std::uint64_t> announced{0}; // the members' sizes as their headers give them, once known
};

// The most one extraction writes. LZH data can expand about 220 times, so a
// small hostile archive could otherwise fill the disk (and the catalogue and
// settings saves would fail next); real pieces are a few hundred KiB.
inline constexpr std::uint64_t ExtractionLimit = 256ull * 1024 * 1024;

// Extracts archivePath into the existing destination, writing at most
// limit bytes in all: every regular file of the archive is written into
// the destination under the last component of its name (after the last
// "/", "\" or drive ":"), folders flattened (of two files with one name
// the later wins), Shift_JIS names turned into UTF-8; a name ends at its
// first NUL (old archivers keep a comment after it). Links, devices,
// folders (-lhd- members, and members of any method whose name holds no
// file name, such as Amiga LhA's -lh0- folders) and names that are empty,
// "." or ".." or hold a control character are skipped (not a failure).
// Each file is written under a hidden temporary name and given its real
// name once the whole archive has been read, replacing any earlier file; a
// failed entry leaves nothing behind and the next entries are still
// extracted, unless the archive itself is damaged (the entries before the
// damage are kept). Headers that announce more than limit in all are
// refused (UnlhaTooLarge) before anything is written; a file that, against
// its header, would pass the limit is not kept and nothing after it is
// extracted. With control, cancel is looked at between members and at
// least every 64 KiB of output: a cancelled extraction returns
// UnlhaCancelled within milliseconds and leaves the destination as it was.
// Once the files are being given their names, the extraction completes.
// Returns 0 on success, an UnlhaResult otherwise. Both paths are taken as
// they are, whatever characters they hold.
int ExtractLzh(const std::string& archivePath, const std::string& destination, std::uint64_t limit = ExtractionLimit,
               TExtractControl* control = nullptr);

// Waits until no other extraction runs (the archiver DLL runs one at a
// time), then extracts archivePath into the existing destinationFolder with
// ExtractLzh, cancelled and watched through control. An UnlhaResult;
// UnlhaNoDestination for an empty destinationFolder, which names no folder.
int ExtractArchive(const std::string& archivePath, const std::string& destinationFolder, TExtractControl* control);
// The same without control: true when it returned UnlhaOk.
bool ExtractArchive(const std::string& archivePath, const std::string& destinationFolder);

// Removes the temporaries that an extraction killed midway left in folder (a path); nothing else.
void RemoveStaleExtractionTemps(const std::string& folder);

// The Windows archiver DLL's entry, for what speaks its interface: runs a
// command as the DLL takes it; window and output are ignored (output may
// be null with size 0). Only
//   e "<archive>" "<destination folder>"
// is understood, and carried out as ExtractLzh does; a path cannot hold a
// double quote there (UnlhaBadCommand). The program's own extractions take
// the paths through ExtractArchive instead. With control, the extraction
// can be cancelled and tells its progress.
int Unlha(void* window, const char* command, char* output, int outputSize, TExtractControl* control = nullptr);

// Non-zero while Unlha or ExtractArchive runs.
int UnlhaGetRunning();

// The extraction command for Unlha: e "<archive>" "<destination>/"; the
// separator is added when the folder does not end with one.
std::string ExtractCommand(const std::string& archivePath, const std::string& destinationFolder);

} // namespace orvel
