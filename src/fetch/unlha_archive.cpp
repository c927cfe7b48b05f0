#include "fetch/unlha_archive.h"

#include "base/atomic_file.h"
#include "base/names.h"

#include <archive.h>
#include <archive_entry.h>

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

namespace orvel {

namespace {

std::atomic<int> runningCount{0};
std::atomic<unsigned> tempCounter{0};

constexpr std::size_t ReadBlockSize = 64 * 1024;

struct ArchiveReadFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReadFree>;

class RunningMark {
public:
    RunningMark() { ++runningCount; }
    ~RunningMark() { --runningCount; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

// libarchive converts CP932 names into the thread's LC_CTYPE and refuses a
// header it cannot convert, so the call runs with a UTF-8 LC_CTYPE on this
// thread only; the program's global locale stays as it is.
locale_t Utf8Ctype()
{
    static const locale_t utf8 = [] {
        locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (loc == locale_t{})
            loc = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t{});
        return loc;
    }();
    return utf8;
}

class ThreadLocale {
public:
    explicit ThreadLocale(locale_t loc) : previous_(uselocale(loc)) {}
    ~ThreadLocale() { uselocale(previous_); }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    locale_t previous_;
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Reset(int fd)
    {
        Close();
        fd_ = fd;
    }
    // False when the kernel reports a late write error.
    bool Close()
    {
        if (fd_ < 0)
            return true;
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0;
    }

private:
    int fd_;
};

constexpr std::string_view TempPrefix = ".unlha-";
constexpr std::string_view TempSuffix = ".tmp";

// Removes the files that an extraction killed midway left in the
// destination: only names of TempFile's pattern whose process is gone.
void RemoveStaleTempFiles(int dirFd)
{
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (dir == nullptr) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view name = item->d_name;
        if (name.size() <= TempPrefix.size() + TempSuffix.size() || name.substr(0, TempPrefix.size()) != TempPrefix ||
            name.substr(name.size() - TempSuffix.size()) != TempSuffix)
            continue;
        const std::string_view writer =
            name.substr(TempPrefix.size(), name.size() - TempPrefix.size() - TempSuffix.size());
        const std::size_t dash = writer.find('-');
        const std::string_view pid = writer.substr(0, dash);
        if (dash == std::string_view::npos || pid.empty() || pid.size() > 18 ||
            pid.find_first_not_of("0123456789") != std::string_view::npos ||
            writer.substr(dash + 1).find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const long writerPid = std::stol(std::string(pid));
        if (writerPid != ::getpid() && ProcessIsGone(writerPid))
            ::unlinkat(dirFd, item->d_name, 0);
    }
    ::closedir(dir);
}

// A file being written in the destination under a hidden name; removed
// unless Commit gave it its real name.
class TempFile {
public:
    explicit TempFile(int dirFd) : dirFd_(dirFd)
    {
        // A name left by another extraction is never reused or removed.
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = std::string(TempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++) +
                    std::string(TempSuffix);
            file_.Reset(::openat(dirFd_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (file_.IsOpen() || errno != EEXIST)
                break;
        }
    }
    ~TempFile()
    {
        if (file_.IsOpen()) {
            file_.Close();
            ::unlinkat(dirFd_, name_.c_str(), 0);
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    int Fd() const { return file_.Get(); }

    bool Commit(const std::string& finalName)
    {
        const bool named = file_.Close() && ::renameat(dirFd_, name_.c_str(), dirFd_, finalName.c_str()) == 0;
        if (!named)
            ::unlinkat(dirFd_, name_.c_str(), 0);
        return named;
    }

private:
    int dirFd_;
    std::string name_;
    FileDescriptor file_;
};

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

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

// The name an entry gets in the destination: the part after the last
// separator, either kind (level 1 and 2 names may hold DOS ones).
std::string_view LastComponent(std::string_view path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool IsPlainFile(archive_entry* entry)
{
    return archive_entry_filetype(entry) == AE_IFREG && archive_entry_symlink(entry) == nullptr &&
           archive_entry_hardlink(entry) == nullptr;
}

// Streams the current entry's data into a new file named name in the
// destination, taking what it writes from budget. UnlhaDamaged and
// UnlhaTooLarge mean the extraction cannot go on.
int WriteEntry(archive* reader, archive_entry* entry, int dirFd, const std::string& name, std::uint64_t& budget)
{
    TempFile temp(dirFd);
    if (!temp.IsOpen())
        return UnlhaWriteFailed;

    std::int64_t written = 0;
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(reader, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            break;
        // A CRC error or an unsupported method comes as a warning.
        if (r == ARCHIVE_FATAL)
            return UnlhaDamaged;
        if (r != ARCHIVE_OK || offset != written)
            return UnlhaEntryFailed;
        if (size > budget)
            return UnlhaTooLarge;
        budget -= size;
        if (!WriteAll(temp.Fd(), block, size))
            return UnlhaWriteFailed;
        written += static_cast<std::int64_t>(size);
    }
    // -lh5- data ends where its bits end; the size in the header is checked here.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) != written)
        return UnlhaEntryFailed;

    // The archive's time is kept where the file system allows; no reason to fail.
    if (archive_entry_mtime_is_set(entry)) {
        const timespec times[2] = {{0, UTIME_OMIT}, {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
        ::futimens(temp.Fd(), times);
    }
    return temp.Commit(name) ? UnlhaOk : UnlhaWriteFailed;
}

} // namespace

int ExtractLzh(const std::string& archivePath, const std::string& destination, std::uint64_t limit)
{
    FileDescriptor dir(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen())
        return UnlhaNoDestination;
    RemoveStaleTempFiles(dir.Get());

    const locale_t utf8 = Utf8Ctype();
    if (utf8 == locale_t{})
        return UnlhaCannotOpen;
    // Set before the reader is made: its name conversion takes the charset of
    // the locale in force when the hdrcharset option is set.
    const ThreadLocale threadLocale(utf8);

    ArchiveReader reader(archive_read_new());
    if (!reader || archive_read_support_format_lha(reader.get()) != ARCHIVE_OK ||
        archive_read_set_format_option(reader.get(), "lha", "hdrcharset", "CP932") != ARCHIVE_OK ||
        archive_read_open_filename(reader.get(), archivePath.c_str(), ReadBlockSize) != ARCHIVE_OK)
        return UnlhaCannotOpen;

    int result = UnlhaOk;
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        // Past a failed header the reader's position is unknown, so stop.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            return result == UnlhaOk ? UnlhaDamaged : result;
        // A header read with a warning is not trusted; its data is skipped.
        if (r == ARCHIVE_WARN) {
            if (result == UnlhaOk)
                result = UnlhaEntryFailed;
            continue;
        }

        const char* path = archive_entry_pathname_utf8(entry);
        if (path == nullptr || !IsPlainFile(entry))
            continue;
        // Entries come flattened to their last name part; one that names no
        // plain file here ("..", a control character) is skipped.
        const std::string_view name = LastComponent(path);
        if (!IsPlainName(name))
            continue;

        const int entryResult = WriteEntry(reader.get(), entry, dir.Get(), std::string(name), limit);
        if (entryResult == UnlhaTooLarge)
            return UnlhaTooLarge;
        if (entryResult != UnlhaOk && result == UnlhaOk)
            result = entryResult;
        if (entryResult == UnlhaDamaged)
            break;
    }
    return result;
}

int Unlha(void* /*window*/, const char* command, char* /*output*/, int /*outputSize*/)
{
    const RunningMark running;
    const auto paths = ParseCommand(command);
    if (!paths)
        return UnlhaBadCommand;
    return ExtractLzh(paths->archive, paths->destination);
}

int UnlhaGetRunning()
{
    return runningCount.load();
}

std::string ExtractCommand(const std::string& archivePath, const std::string& destinationFolder)
{
    std::string command = "e \"" + archivePath + "\" \"" + destinationFolder;
    if (destinationFolder.empty() || destinationFolder.back() != '/')
        command += '/';
    command += '"';
    return command;
}

bool ExtractArchive(const std::string& archivePath, const std::string& destinationFolder)
{
    if (destinationFolder.empty())
        return false;
    while (UnlhaGetRunning() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Unlha(nullptr, ExtractCommand(archivePath, destinationFolder).c_str(), nullptr, 0) == 0;
}

} // namespace orvel
