#include "fetch/unlha_archive.h"

#include "fetch/extract_entry.h"
#include "fetch/lha_lhasa.h"
#include "fetch/lha_libarchive.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace orvel {

namespace {

// Counts Unlha calls only: an ExtractLzh called directly is not seen by UnlhaGetRunning. Atomic,
// because one thread may poll it while another extracts.
std::atomic<int> runningCount{0};

class RunningMark {
public:
    RunningMark() { ++runningCount; }
    // For a count already raised.
    explicit RunningMark(std::adopt_lock_t) {}
    ~RunningMark() { --runningCount; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

struct ExtractPaths {
    std::string archive;
    std::string destination;
};

// e "<archive>" "<destination>", blanks between the parts; a quote inside a
// path cannot be told from the closing one, so it is refused.
std::optional<ExtractPaths> ParseCommand(const char* command)
{
    if (command == nullptr)
        return std::nullopt;
    std::string_view rest(command);
    const auto skipBlanks = [&rest] {
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
    };
    // Takes one quoted path off the front of rest. An empty path is refused, and so is a closing
    // quote followed by anything but a blank or the end: "a""b" fails at its first path.
    const auto quoted = [&]() -> std::optional<std::string> {
        skipBlanks();
        if (rest.empty() || rest.front() != '"')
            return std::nullopt;
        rest.remove_prefix(1);
        const std::size_t close = rest.find('"');
        if (close == std::string_view::npos || close == 0)
            return std::nullopt;
        std::string path(rest.substr(0, close));
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest.front() != ' ')
            return std::nullopt;
        return path;
    };

    skipBlanks();
    if (rest.size() < 2 || rest[0] != 'e' || rest[1] != ' ')
        return std::nullopt;
    // Only the e goes; the blank after it is left for quoted() to skip.
    rest.remove_prefix(1);
    auto archivePath = quoted();
    if (!archivePath)
        return std::nullopt;
    auto destination = quoted();
    if (!destination)
        return std::nullopt;
    skipBlanks();
    if (!rest.empty())
        return std::nullopt;
    return ExtractPaths{std::move(*archivePath), std::move(*destination)};
}

} // namespace

int ExtractLzh(const std::string& archivePath, const std::string& destination, std::uint64_t limit,
               TExtractControl* control)
{
    if (IsCancelled(control))
        return UnlhaCancelled;
    TFileDescriptor dir(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen())
        return UnlhaNoDestination;
    // Must come before the run below creates temporaries of its own.
    RemoveStaleTempFiles(dir.Get());

    // The decoder is chosen before anything is written, from the headers
    // alone: libarchive when it reads every header and decodes every
    // method as liblhasa would (it is about three times as fast), liblhasa
    // for everything else.
    // libarchive also takes what liblhasa cannot read at all.
    const TLhasaScan lhasa = ScanWithLhasa(archivePath, control);
    if (lhasa.cancelled)
        return UnlhaCancelled;
    bool useLibarchive = false;
    std::uint64_t announced = lhasa.announced;
    if (!lhasa.needsLhasa) {
        const TLibarchiveScan libarchive = ScanWithLibarchive(archivePath, control);
        if (libarchive.cancelled)
            return UnlhaCancelled;
        // When liblhasa found entries, libarchive needs a clean scan to be chosen; when it found
        // none, one entry seen by libarchive is enough. With no entries from either, the archive
        // is damaged or not recognised.
        useLibarchive = libarchive.entries > 0 && (libarchive.clean || lhasa.entries == 0);
        if (useLibarchive)
            announced = libarchive.announced;
        else if (lhasa.entries == 0)
            return libarchive.recognised ? UnlhaDamaged : UnlhaCannotOpen;
    }

    // A small archive can announce gigabytes: refused from its headers,
    // before a byte is decoded.
    if (control != nullptr)
        control->announced.store(announced, std::memory_order_relaxed);
    // Files that add up to exactly limit still pass. The total was stored before this check, so
    // the asker can read it after a refusal too.
    if (announced > limit)
        return UnlhaTooLarge;

    TExtractionRun run(dir.Get(), limit, control);
    // The decoder runs to its end first, as the argument; Finish then receives its result.
    return run.Finish(useLibarchive ? ExtractWithLibarchive(archivePath, run) : ExtractWithLhasa(archivePath, run));
}

void RemoveStaleExtractionTemps(const std::string& folder)
{
    const TFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        RemoveStaleTempFiles(dir.Get());
}

int Unlha(void* /*window*/, const char* command, char* /*output*/, int /*outputSize*/, TExtractControl* control)
{
    const RunningMark running;
    const auto paths = ParseCommand(command);
    if (!paths)
        return UnlhaBadCommand;
    return ExtractLzh(paths->archive, paths->destination, ExtractionLimit, control);
}

int UnlhaGetRunning()
{
    return runningCount.load();
}

std::string ExtractCommand(const std::string& archivePath, const std::string& destinationFolder)
{
    // "/a/x.lzh" and "/b" give e "/a/x.lzh" "/b/". Nothing is escaped, so a path holding a quote
    // makes Unlha return UnlhaBadCommand.
    std::string command = "e \"" + archivePath + "\" \"" + destinationFolder;
    if (destinationFolder.empty() || destinationFolder.back() != '/')
        command += '/';
    command += '"';
    return command;
}

bool ExtractArchive(const std::string& archivePath, const std::string& destinationFolder)
{
    return ExtractArchive(archivePath, destinationFolder, nullptr) == UnlhaOk;
}

int ExtractArchive(const std::string& archivePath, const std::string& destinationFolder, TExtractControl* control)
{
    if (destinationFolder.empty())
        return UnlhaNoDestination;
    // Taken as the one running extraction in one step, so that two callers
    // that waited cannot both start.
    for (int idle = 0; !runningCount.compare_exchange_strong(idle, 1); idle = 0) {
        if (IsCancelled(control))
            return UnlhaCancelled;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const RunningMark running(std::adopt_lock);
    return ExtractLzh(archivePath, destinationFolder, ExtractionLimit, control);
}

} // namespace orvel
