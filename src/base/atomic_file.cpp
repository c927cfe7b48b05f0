#include "base/atomic_file.h"

#include "base/orvel_error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The first 64 UTF-16 units of a file name: a temporary name built from it
// stays within the 255-byte limit of a name (64 units: <= 192 bytes).
QString TemporaryStem(const QString& fileName)
{
    QString stem = fileName.left(64);
    if (!stem.isEmpty() && stem.back().isHighSurrogate())
        stem.chop(1);
    return stem;
}

// A new file next to target, named so that no two saves share it:
// ".<name>.<pid>-<n>.tmp". Returns its descriptor, or -1 with errno set.
int OpenTemporaryBeside(const QString& target, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    const QFileInfo info(target);
    const QString stem = TemporaryStem(info.fileName());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // One arg call: a "%2" in the name is not taken for a placeholder.
        name = (info.path() +
                QStringLiteral("/.%1.%2-%3.tmp")
                    .arg(stem, QString::number(QCoreApplication::applicationPid()), QString::number(counter++)))
                   .toStdString();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd; // opened, or the folder is missing or not writable
    }
    errno = EEXIST;
    return -1;
}

bool WriteFully(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Opens a regular file for reading; a folder or a device is refused, since
// reading one gives no sensible size.
std::unique_ptr<std::FILE, FileCloser> OpenRegularFile(const std::string& path, std::uint64_t& size)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    struct stat info {};
    if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        throw TOrvelError(QuotedPathMessage(QT_TRANSLATE_NOOP("TOrvelError", "Unable to open file \"%1\""), path));
    size = static_cast<std::uint64_t>(info.st_size);
    return file;
}

} // namespace

std::string ReadWholeFile(const std::string& path)
{
    std::uint64_t size = 0;
    const auto file = OpenRegularFile(path, size);
    std::string bytes;
    // Read straight into the string at the size it has now; then keep
    // reading in blocks, for a file that grew meanwhile.
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    }
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, got);
    if (std::ferror(file.get()))
        throw TOrvelError(ErrorText(QT_TRANSLATE_NOOP("TOrvelError", "Stream read error")));
    return bytes;
}

std::string ReadFileStart(const std::string& path, std::size_t maxBytes, std::uint64_t& size)
{
    const auto file = OpenRegularFile(path, size);
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, maxBytes)), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (std::ferror(file.get()))
        throw TOrvelError(ErrorText(QT_TRANSLATE_NOOP("TOrvelError", "Stream read error")));
    return bytes;
}

namespace {

[[noreturn]] void CannotCreate(const std::string& path, int error)
{
    throw TOrvelError(QuotedPathMessage(QT_TRANSLATE_NOOP("TOrvelError", "Unable to create file \"%1\""), path),
                      SystemErrorReason(error));
}

// Writes bytes to a new temporary beside path (in blocks, asking keepGoing
// after each), with path's permissions, synced when asked. Returns the
// temporary's name, or empty when keepGoing said no (nothing is left).
std::string WriteTemporaryBeside(const std::string& path, std::string_view bytes, bool syncToDisk,
                                 const std::function<bool(std::uint64_t written)>& keepGoing)
{
    // Small enough that a stop is seen at once, large enough to cost nothing.
    constexpr std::size_t Block = 1 << 20;
    std::string temporary;
    const int fd = OpenTemporaryBeside(QString::fromStdString(path), temporary);
    if (fd < 0)
        CannotCreate(path, errno);

    int error = 0;
    for (std::size_t at = 0; at < bytes.size() && error == 0;) {
        const std::size_t n = keepGoing ? std::min(Block, bytes.size() - at) : bytes.size();
        if (!WriteFully(fd, bytes.substr(at, n))) {
            error = errno;
            break;
        }
        at += n;
        if (keepGoing && !keepGoing(at)) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return {};
        }
    }
    // A replaced file keeps its permissions.
    struct stat old {};
    if (error == 0 && ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    if (error == 0 && syncToDisk && ::fsync(fd) != 0)
        error = errno;
    // A late write error (a full disk on a network file system) shows here.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        CannotCreate(path, error);
    }
    return temporary;
}

void PutInPlace(const std::string& temporary, const std::string& path)
{
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        CannotCreate(path, error);
    }
}

} // namespace

TPreparedFile::TPreparedFile(std::string path, std::string_view bytes, bool syncToDisk)
    : path_(std::move(path)), temporary_(WriteTemporaryBeside(path_, bytes, syncToDisk, nullptr))
{
}

TPreparedFile::~TPreparedFile()
{
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

void TPreparedFile::Commit()
{
    PutInPlace(std::exchange(temporary_, {}), path_);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, bool syncToDisk)
{
    TPreparedFile(path, bytes, syncToDisk).Commit();
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool syncToDisk,
                         const std::function<bool(std::uint64_t written)>& keepGoing)
{
    const std::string temporary = WriteTemporaryBeside(path, bytes, syncToDisk, keepGoing);
    if (temporary.empty())
        return false;
    PutInPlace(temporary, path);
    return true;
}

bool ProcessIsGone(long pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool IsStaleTemporaryOf(std::string_view entry, std::string_view target)
{
    // ".<stem>.<pid>-<n>.tmp", stem the target's shortened name.
    constexpr std::string_view suffix = ".tmp";
    if (entry.size() < 1 + suffix.size() || entry.front() != '.' ||
        entry.substr(entry.size() - suffix.size()) != suffix)
        return false;
    entry = entry.substr(1, entry.size() - 1 - suffix.size());
    const std::size_t dot = entry.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view stem = entry.substr(0, dot);
    const std::string_view writer = entry.substr(dot + 1);
    const std::size_t dash = writer.find('-');
    const auto digits = [](std::string_view s) {
        return !s.empty() && s.size() <= 18 &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string_view::npos || !digits(writer.substr(0, dash)) || !digits(writer.substr(dash + 1)))
        return false;
    if (!target.empty() &&
        stem != TemporaryStem(QString::fromUtf8(target.data(), static_cast<qsizetype>(target.size()))).toStdString())
        return false;
    const long pid = std::stol(std::string(writer.substr(0, dash)));
    return pid != QCoreApplication::applicationPid() && ProcessIsGone(pid);
}

void RemoveStaleTemporaries(const std::string& folder, const std::vector<std::string>& entries,
                            const std::vector<std::string>& targets)
{
    for (const std::string& entry : entries) {
        const bool stale = targets.empty() ? IsStaleTemporaryOf(entry, {})
                                           : std::any_of(targets.begin(), targets.end(), [&](const std::string& t) {
                                                 return IsStaleTemporaryOf(entry, t);
                                             });
        if (stale)
            ::unlink((folder + "/" + entry).c_str());
    }
}

} // namespace orvel
