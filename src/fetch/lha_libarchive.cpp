#include "fetch/lha_libarchive.h"

#include "fetch/extract_entry.h"
#include "fetch/unlha_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <locale.h>

#include <memory>

namespace orvel {

namespace {

constexpr std::size_t ReadBlockSize = 64 * 1024;

struct ArchiveReadFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReadFree>;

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

// A reader of LZH archives with Shift_JIS names; null when the file cannot
// be opened as one. The thread's locale must be UTF-8 while it is made: its
// name conversion takes the charset in force when hdrcharset is set.
ArchiveReader OpenLha(const std::string& archivePath)
{
    ArchiveReader reader(archive_read_new());
    if (!reader || archive_read_support_format_lha(reader.get()) != ARCHIVE_OK ||
        archive_read_set_format_option(reader.get(), "lha", "hdrcharset", "CP932") != ARCHIVE_OK ||
        archive_read_open_filename(reader.get(), archivePath.c_str(), ReadBlockSize) != ARCHIVE_OK)
        return nullptr;
    return reader;
}

bool IsPlainFile(archive_entry* entry)
{
    return archive_entry_filetype(entry) == AE_IFREG && archive_entry_symlink(entry) == nullptr &&
           archive_entry_hardlink(entry) == nullptr;
}

} // namespace

TLibarchiveScan ScanWithLibarchive(const std::string& archivePath, const TExtractControl* control)
{
    TLibarchiveScan scan;
    const locale_t utf8 = Utf8Ctype();
    if (utf8 == locale_t{})
        return scan;
    const ThreadLocale threadLocale(utf8);
    const ArchiveReader reader = OpenLha(archivePath);
    if (!reader)
        return scan;
    scan.recognised = true;
    bool warned = false;
    for (;;) {
        if (IsCancelled(control)) {
            scan.cancelled = true;
            return scan;
        }
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF) {
            scan.clean = !warned;
            return scan;
        }
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            return scan;
        ++scan.entries;
        // The extraction goes on past a header read with a warning, and so
        // does the sum.
        if (r == ARCHIVE_OK && IsPlainFile(entry) && archive_entry_size_is_set(entry))
            scan.announced = SaturatingAdd(scan.announced, static_cast<std::uint64_t>(archive_entry_size(entry)));
        if (r != ARCHIVE_OK || archive_read_data_skip(reader.get()) != ARCHIVE_OK)
            warned = true;
    }
}

int ExtractWithLibarchive(const std::string& archivePath, TExtractionRun& run)
{
    const locale_t utf8 = Utf8Ctype();
    if (utf8 == locale_t{})
        return UnlhaCannotOpen;
    const ThreadLocale threadLocale(utf8);
    const ArchiveReader reader = OpenLha(archivePath);
    if (!reader)
        return UnlhaCannotOpen;

    for (;;) {
        if (run.Cancelled())
            return UnlhaCancelled;
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            return UnlhaOk;
        // Past a failed header the reader's position is unknown, so stop.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            return UnlhaDamaged;
        // A header read with a warning is not trusted; its data is skipped.
        if (r == ARCHIVE_WARN) {
            run.Fail(UnlhaEntryFailed);
            continue;
        }

        const char* path = archive_entry_pathname_utf8(entry);
        if (path == nullptr || !IsPlainFile(entry))
            continue;
        const std::string name = FlattenedName(path);
        if (name.empty())
            continue;

        std::int64_t offsetExpected = 0;
        const BlockReader read = [&](const void*& data, std::size_t& size) {
            la_int64_t offset = 0;
            const int rr = archive_read_data_block(reader.get(), &data, &size, &offset);
            if (rr == ARCHIVE_EOF)
                return BlockResult::End;
            if (rr == ARCHIVE_FATAL)
                return BlockResult::Damaged;
            // A CRC error or an unsupported method comes as a warning.
            if (rr != ARCHIVE_OK || offset != offsetExpected)
                return BlockResult::EntryFailed;
            offsetExpected += static_cast<std::int64_t>(size);
            return BlockResult::Data;
        };
        // -lh5- data ends where its bits end; the size in the header is checked here.
        const bool sized = archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0;
        const std::uint64_t announced = sized ? static_cast<std::uint64_t>(archive_entry_size(entry)) : run.Budget();
        const auto verify = [sized, announced](std::uint64_t written) { return !sized || written == announced; };
        const std::int64_t mtime = archive_entry_mtime_is_set(entry) ? archive_entry_mtime(entry) : -1;
        const int entryResult = run.Write(name, announced, read, verify, mtime);
        if (entryResult == UnlhaDamaged || entryResult == UnlhaTooLarge || entryResult == UnlhaCancelled)
            return entryResult;
    }
}

} // namespace orvel
