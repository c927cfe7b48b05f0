#pragma once

#include "app/catalogue_finder.h"
#include "catalogue/catalogue_db.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// The catalogue the main window shows and the folders it lives in, without
// a widget: the full catalogue and the shown one (copies of the full one's
// records, maybe sorted or filtered), the download marks, loading at
// start-up and saving after an update. Folders end with "/".
class TCatalogueState {
public:
    // The per-user configuration folder: the settings and the catalogue file.
    void SetConfigDir(const QString& folder);
    const QString& ConfigDir() const { return configDir_; }
    QString DatabaseFileName() const { return configDir_ + QStringLiteral("orveldatabase.csv"); }
    QString IniFileName() const { return configDir_ + QStringLiteral("orvelplayer.ini"); }

    // The data directory, which must exist: its lzh/ and mus/ folders are
    // made (one level) when they are missing.
    void SetDataDir(const QString& folder);
    const QString& DataDir() const { return dataDir_; }
    const QString& LzhDir() const { return lzhDir_; }
    const QString& MusDir() const { return musDir_; }

    // The full catalogue changes only through Load and Replace (and the
    // marks); the shown one is free to sort and filter.
    const TOrvelDatabase& Master() const { return master_; }
    TOrvelDatabase& Display() { return display_; }
    const TOrvelDatabase& Display() const { return display_; }

    // The start-up work on the catalogue: the temporary files of saves that
    // were killed midway are removed, the catalogue file is loaded when
    // there is one, and the marks are made to agree with lzh/ (in memory
    // only). Throws TOrvelError for a file that cannot be read or a bad line;
    // the records before it stay loaded, and nothing else is done.
    void Load();
    // The shown catalogue becomes a copy of the full one.
    void Restore();
    // The shown catalogue becomes the full one's records whose title,
    // author, genre or file holds query (TCatalogueFinder; all for an empty
    // one), in the full one's order, or as Sort(sortField, ascending) orders
    // them; sortField -1 leaves the order. Fast enough for every keystroke:
    // the fields are folded, and the full catalogue sorted, once for all.
    void ShowMatching(std::string_view query, int sortField, bool ascending);

    // Sets a piece's mark, a state number, in both catalogues. Returns the
    // shown row that changed, or -1.
    int SetMark(const std::string& file, int status);
    // Sets the mark from the disk: "+" while the archive is there, else "".
    int MarkFromDisk(const std::string& file);

    // The archive's path in lzh/; empty for a File that names no plain file.
    QString ArchivePath(const std::string& file) const;
    bool HasArchive(const std::string& file) const;
    // The piece's folder under mus/: its File's name part without the
    // extension, no final "/"; "." for an empty File or one that would lead
    // out of mus/.
    QString MusicFolderFor(const std::string& file) const;

    // The downloaded catalogue with the marks carried over from the full
    // one (MergeStates), ready to replace it.
    void CarryMarksOver(TOrvelDatabase& downloaded) const { downloaded.MergeStates(master_); }
    // The full catalogue becomes a copy of merged, and is written to the
    // configuration folder and, as a copy, to the data directory. Throws
    // TOrvelError when a file cannot be written; the full catalogue is
    // replaced all the same.
    void Replace(const TOrvelDatabase& merged);

private:
    // The full catalogue's records in Sort's order for field, ascending.
    const std::vector<int>& SortedOrder(int field, bool ascending);

    QString configDir_;
    QString dataDir_;
    QString lzhDir_;
    QString musDir_;
    TOrvelDatabase master_;
    TOrvelDatabase display_;

    // Bumped when the full catalogue changes, and when its marks do (the
    // first column sorts by them).
    std::uint64_t version_ = 0;
    std::uint64_t marksVersion_ = 0;
    TCatalogueFinder finder_;
    std::uint64_t indexedVersion_ = ~std::uint64_t{0};
    struct SortCache {
        std::uint64_t version = ~std::uint64_t{0};
        std::uint64_t marksVersion = 0;
        int field = -1;
        bool ascending = false;
        std::vector<int> order;
    } sorted_;
};

} // namespace orvel
