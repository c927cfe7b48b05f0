#include "fetch/extract_entry.h"

#include "base/atomic_file.h"
#include "base/names.h"
#include "fetch/unlha_archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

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
    TFileDescriptor file_;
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

bool AllDigits(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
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
        const std::string_view name = item->d_name;
        if (name.size() <= TempPrefix.size() + TempSuffix.size() || name.substr(0, TempPrefix.size()) != TempPrefix ||
            name.substr(name.size() - TempSuffix.size()) != TempSuffix)
            continue;
        // ".unlha-<pid>-<n>.tmp"
        const std::string_view writer =
            name.substr(TempPrefix.size(), name.size() - TempPrefix.size() - TempSuffix.size());
        const std::size_t dash = writer.find('-');
        if (dash == std::string_view::npos || dash > 18 || !AllDigits(writer.substr(0, dash)) ||
            !AllDigits(writer.substr(dash + 1)))
            continue;
        const long pid = std::stol(std::string(writer.substr(0, dash)));
        if (pid != ::getpid() && ProcessIsGone(pid))
            ::unlinkat(dirFd, item->d_name, 0);
    }
    ::closedir(dir);
}

std::string FlattenedName(std::string_view archiveName)
{
    // Level 1 and 2 names may hold DOS separators as well as "/".
    const std::size_t cut = archiveName.find_last_of("/\\");
    const std::string_view name = cut == std::string_view::npos ? archiveName : archiveName.substr(cut + 1);
    return IsPlainName(name) ? std::string(name) : std::string();
}

int WriteEntry(int dirFd, const std::string& name, std::uint64_t& budget, const BlockReader& read,
               const std::function<bool(std::uint64_t written)>& verify, std::int64_t mtime)
{
    TempFile temp(dirFd);
    if (!temp.IsOpen())
        return UnlhaWriteFailed;

    std::uint64_t written = 0;
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        const BlockResult r = read(block, size);
        if (r == BlockResult::End)
            break;
        if (r == BlockResult::Damaged)
            return UnlhaDamaged;
        if (r == BlockResult::EntryFailed)
            return UnlhaEntryFailed;
        if (size > budget)
            return UnlhaTooLarge;
        budget -= size;
        if (!WriteAll(temp.Fd(), block, size))
            return UnlhaWriteFailed;
        written += size;
    }
    if (!verify(written))
        return UnlhaEntryFailed;

    // The archive's time is kept where the file system allows; no reason to fail.
    if (mtime >= 0) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
        ::futimens(temp.Fd(), times);
    }
    return temp.Commit(name) ? UnlhaOk : UnlhaWriteFailed;
}

} // namespace orvel
