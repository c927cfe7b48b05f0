#include "fetch/extract_entry.h"

#include "base/atomic_file.h"
#include "base/names.h"
#include "fetch/unlha_archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>

namespace orvel {

namespace {

constexpr std::string_view TempPrefix = ".unlha-";
constexpr std::string_view TempSuffix = ".tmp";

std::atomic<unsigned> tempCounter{0};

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

    const std::string& Name() const { return name_; }

    // Closes the file and leaves it in place, for a later rename; false
    // (and the file removed) when the kernel reports a late write error.
    bool Keep()
    {
        if (file_.Close())
            return true;
        ::unlinkat(dirFd_, name_.c_str(), 0);
        return false;
    }

private:
    int dirFd_;
    std::string name_;
    TFileDescriptor file_;
};

// The output written between two looks at the cancel flag.
constexpr std::size_t CancelSlice = 64 * 1024;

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

bool AllDigits(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// ".unlha-<pid>-<n>.tmp": the writer's process id, or nothing for another name.
std::optional<long> TempWriter(std::string_view name)
{
    if (name.size() <= TempPrefix.size() + TempSuffix.size() || name.substr(0, TempPrefix.size()) != TempPrefix ||
        name.substr(name.size() - TempSuffix.size()) != TempSuffix)
        return std::nullopt;
    const std::string_view writer = name.substr(TempPrefix.size(), name.size() - TempPrefix.size() - TempSuffix.size());
    const std::size_t dash = writer.find('-');
    if (dash == std::string_view::npos || dash > 18 || !AllDigits(writer.substr(0, dash)) ||
        !AllDigits(writer.substr(dash + 1)))
        return std::nullopt;
    return std::stol(std::string(writer.substr(0, dash)));
}

} // namespace

void TFileDescriptor::Reset(int fd)
{
    Close();
    fd_ = fd;
}

bool TFileDescriptor::Close()
{
    if (fd_ < 0)
        return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
}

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
        const std::optional<long> pid = TempWriter(item->d_name);
        if (pid && *pid != ::getpid() && ProcessIsGone(*pid))
            ::unlinkat(dirFd, item->d_name, 0);
    }
    ::closedir(dir);
}

std::string FlattenedName(std::string_view archiveName)
{
    // Level 1 and 2 names may hold DOS separators as well as "/", and old
    // archivers keep a drive or volume ("C:", "Work:") before the name.
    const std::size_t cut = archiveName.find_last_of("/\\:");
    const std::string_view name = cut == std::string_view::npos ? archiveName : archiveName.substr(cut + 1);
    // A name of the temporaries' pattern could be renamed over another
    // entry's temporary before that one is named.
    return IsPlainName(name) && !TempWriter(name) ? std::string(name) : std::string();
}

TExtractionRun::TExtractionRun(int dirFd, std::uint64_t limit, TExtractControl* control)
    : dirFd_(dirFd), budget_(limit), control_(control)
{
}

TExtractionRun::~TExtractionRun()
{
    for (const Entry& entry : entries_)
        if (!entry.temp.empty())
            ::unlinkat(dirFd_, entry.temp.c_str(), 0);
}

void TExtractionRun::Fail(int result)
{
    entries_.push_back({std::string(), std::string(), result});
}

int TExtractionRun::Write(const std::string& name, std::uint64_t announced, const BlockReader& read,
                          const std::function<bool(std::uint64_t written)>& verify, std::int64_t mtime)
{
    if (Cancelled())
        return UnlhaCancelled;
    // Refused from its header, before anything of it is decoded.
    if (announced > budget_)
        return UnlhaTooLarge;
    TempFile temp(dirFd_);
    if (!temp.IsOpen()) {
        Fail(UnlhaWriteFailed);
        return UnlhaWriteFailed;
    }

    std::uint64_t written = 0;
    for (;;) {
        if (Cancelled())
            return UnlhaCancelled;
        const void* block = nullptr;
        std::size_t size = 0;
        const BlockResult r = read(block, size);
        if (r == BlockResult::End)
            break;
        if (r == BlockResult::Damaged)
            return UnlhaDamaged;
        // More than its header announced: no point decoding the rest.
        if (r == BlockResult::EntryFailed || size > announced - written) {
            Fail(UnlhaEntryFailed);
            return UnlhaEntryFailed;
        }
        // Headers that understate their sizes still meet the bound.
        if (size > budget_)
            return UnlhaTooLarge;
        for (std::size_t done = 0; done < size;) {
            if (Cancelled())
                return UnlhaCancelled;
            const std::size_t slice = std::min(size - done, CancelSlice);
            if (!WriteAll(temp.Fd(), static_cast<const char*>(block) + done, slice)) {
                Fail(UnlhaWriteFailed);
                return UnlhaWriteFailed;
            }
            done += slice;
            budget_ -= slice;
            if (control_ != nullptr)
                control_->written.fetch_add(slice, std::memory_order_relaxed);
        }
        written += size;
    }
    if (!verify(written)) {
        Fail(UnlhaEntryFailed);
        return UnlhaEntryFailed;
    }

    // The archive's time is kept where the file system allows; no reason to fail.
    if (mtime >= 0) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
        ::futimens(temp.Fd(), times);
    }
    if (!temp.Keep()) {
        Fail(UnlhaWriteFailed);
        return UnlhaWriteFailed;
    }
    entries_.push_back({temp.Name(), name, UnlhaOk});
    return UnlhaOk;
}

int TExtractionRun::Finish(int stop)
{
    if (stop == UnlhaCancelled)
        return UnlhaCancelled; // the destructor removes every temporary
    int result = UnlhaOk;
    int named = 0;
    for (Entry& entry : entries_) {
        if (!entry.temp.empty()) {
            // In archive order, so that of two files with one name the later wins.
            if (::renameat(dirFd_, entry.temp.c_str(), dirFd_, entry.name.c_str()) == 0) {
                ++named;
            } else {
                ::unlinkat(dirFd_, entry.temp.c_str(), 0);
                entry.result = UnlhaWriteFailed;
            }
            entry.temp.clear();
        }
        if (result == UnlhaOk)
            result = entry.result;
    }
    if (stop == UnlhaTooLarge)
        return UnlhaTooLarge;
    if (stop != UnlhaOk)
        return result == UnlhaOk ? stop : result;
    // Read to its end, yet nothing to show for it.
    if (named == 0 && (result == UnlhaOk || result == UnlhaEntryFailed || result == UnlhaWriteFailed))
        return UnlhaNothingWritten;
    return result;
}

} // namespace orvel
