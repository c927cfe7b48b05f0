#include "base/atomic_file.h"

#include "base/orvel_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <sys/stat.h>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace orvel {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::filesystem::path PathFromUtf8(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// A new file next to path, named so that no two saves share it.
bool OpenTemporaryBeside(const QString& path, QFile& file)
{
    static std::atomic<unsigned> counter{0};
    const QFileInfo target(path);
    // Shortened, so that the temporary name fits the 255-byte limit of a file
    // name even when the target's name nearly fills it (64 units: <= 192 bytes).
    QString stem = target.fileName().left(64);
    if (!stem.isEmpty() && stem.back().isHighSurrogate())
        stem.chop(1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // One arg call: a "%2" in the name is not taken for a placeholder.
        file.setFileName(target.path() + QStringLiteral("/.%1.%2-%3.tmp")
                                             .arg(stem, QString::number(QCoreApplication::applicationPid()),
                                                  QString::number(counter++)));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (file.exists())
            continue; // taken: try the next name
        return false; // the folder is missing or not writable
    }
    return false;
}

// Opens a regular file for reading; a folder or a device is refused, since
// reading one gives no sensible size.
std::unique_ptr<std::FILE, FileCloser> OpenRegularFile(const std::string& path, std::uint64_t& size)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    struct stat info {};
    if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        throw OrvelError(QuotedPathMessage("Unable to open file", path));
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
        throw OrvelError("Stream read error");
    return bytes;
}

std::string ReadFileStart(const std::string& path, std::size_t maxBytes, std::uint64_t& size)
{
    const auto file = OpenRegularFile(path, size);
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, maxBytes)), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (std::ferror(file.get()))
        throw OrvelError("Stream read error");
    return bytes;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, bool syncToDisk)
{
    const QString target = QString::fromStdString(path);
    QFile temporary;
    if (!OpenTemporaryBeside(target, temporary))
        throw OrvelError(QuotedPathMessage("Unable to create file", path));

    bool written =
        temporary.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    written = temporary.flush() && written;
#ifdef Q_OS_UNIX
    if (written && syncToDisk)
        written = ::fsync(temporary.handle()) == 0;
#else
    Q_UNUSED(syncToDisk);
#endif
    temporary.close();
    written = written && temporary.error() == QFileDevice::NoError;
    // A replaced file keeps its permissions.
    if (written && QFile::exists(target))
        temporary.setPermissions(QFile::permissions(target));

    std::error_code ec;
    if (written)
        std::filesystem::rename(PathFromUtf8(temporary.fileName()), PathFromUtf8(target), ec);
    if (!written || ec) {
        temporary.remove();
        throw OrvelError(QuotedPathMessage("Unable to create file", path));
    }
}

} // namespace orvel
