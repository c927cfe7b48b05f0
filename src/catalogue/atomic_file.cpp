/*
 * Moves whole files between disk and memory as raw bytes. Reading gathers everything into one
 * string and throws when the file can't be opened or a read fails. Writing goes through QSaveFile,
 * so the new content takes the target's place in the final commit and a failure before that leaves
 * the old file as it was.
 */
#include "catalogue/atomic_file.h"

#include "catalogue/orvel_error.h"

#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <memory>

namespace orvel {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
} // namespace

std::string ReadWholeFile(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw OrvelError(QuotedPathMessage("Unable to open file", path));

    std::string bytes;
    // Read straight into the string when the size is known; then keep reading
    // in blocks, for files that grew meanwhile or whose size cannot be asked.
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file.get());
        std::rewind(file.get());
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            // The second resize cuts the string to the bytes fread delivered, in case the file
            // shrank after its size was taken.
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
        }
    }
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, got);
    // fread returns 0 both at the end and on an error; without this test a broken read would pass
    // as a complete file.
    if (std::ferror(file.get()))
        throw OrvelError("Stream read error");
    return bytes;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        throw OrvelError(QuotedPathMessage("Unable to create file", path));
    qint64 written = 0;
    while (written < static_cast<qint64>(bytes.size())) {
        const qint64 n = file.write(bytes.data() + written,
                                    static_cast<qint64>(bytes.size()) - written);
        // Zero counts as failure too, or the loop would spin without progress.
        if (n <= 0) {
            file.cancelWriting();
            throw OrvelError(QuotedPathMessage("Unable to create file", path));
        }
        written += n;
    }
    if (!file.commit())
        throw OrvelError(QuotedPathMessage("Unable to create file", path));
}

} // namespace orvel
