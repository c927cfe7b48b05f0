#pragma once

#include "app/catalogue_finder.h"
#include "base/failure.h"
#include "catalogue/catalogue_db.h"
#include "fetch/piece.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// The catalogue the main window shows and the folders it lives in, without
// a widget: the full catalogue and the shown one (copies of the full one's
// records, maybe sorted or filtered), the header sort, the filter, the
// piece the user chose, the download marks, loading at start-up and saving
// after an update. Folders end with "/". The list follows its signals.
class TCatalogueState : public QObject {
    Q_OBJECT
public:
    explicit TCatalogueState(QObject* parent = nullptr);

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
    const TOrvelDatabase& MasterDatabase() const { return master_; }
    TOrvelDatabase& DisplayDatabase() { return display_; }
    const TOrvelDatabase& DisplayDatabase() const { return display_; }

    // The start-up work on the catalogue: the temporary files of saves that
    // were killed midway are removed, the catalogue file is loaded when
    // there is one, and the marks are made to agree with lzh/ (in memory
    // only); the new pieces of the last update are read (a file that cannot
    // be read counts as none). Throws TOrvelError for a file that cannot be read or a bad line;
    // the records before it stay loaded, and nothing else is done.
    void Load();
    // The shown catalogue becomes a copy of the full one, in its own order:
    // no filter, no sort, the whole catalogue.
    void Restore();
    // The shown catalogue becomes the pieces the last update added, in the
    // full one's order; the filter and the header sort then work within
    // them until Restore.
    // The filter and sort work on the whole catalogue again (from the next
    // Filter on).
    void LeaveNewPieces() { newOnly_ = false; }
    void ShowNewPieces();
    bool ShowsNewPieces() const { return newOnly_; }
    // The archive names of the pieces the last successful update added,
    // kept in the data directory ("orvelnewpieces.txt") from one run to
    // the next.
    const std::vector<std::string>& NewPieces() const { return newPieces_; }
    // The shown catalogue becomes the full one's records (the new pieces'
    // while they are shown) whose title, author, genre or file holds query
    // (TCatalogueFinder; all for an empty one), in the full one's order or
    // the header sort's. Fast enough for
    // every keystroke: the fields are folded, and the full catalogue
    // sorted, once for all.
    void Filter(std::string_view query);
    // The same for an explicit order: sortField -1 leaves the full one's.
    void ShowMatching(std::string_view query, int sortField, bool ascending);
    // The shown rows were changed by someone else (the search dialog).
    void DisplayChanged() { emit rowsReset(); }

    // The header sort: a click on column sorts by it ascending, a second
    // click on the same column reverses it.
    void SortByColumn(int column);
    // The sort a run starts with (the settings' column, and order 0 for
    // none, 1 ascending, 2 descending), applied to the shown rows.
    void ApplySort(int column, int order);
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_; }
    // The order the settings keep: 0 none, 1 ascending, 2 descending.
    int SortOrder() const { return headerSorted_ ? (sortAscending_ ? 1 : 2) : 0; }
    // Forgets the direction, as a restore or a search does; the next click
    // on the column sorts ascending.
    void ResetSortDirection() { sortAscending_ = false; }

    // The piece the user chose last, kept through the filter's changes.
    const std::string& Chosen() const { return chosen_; }
    void SetChosen(std::string file) { chosen_ = std::move(file); }

    // Sets a piece's mark, a state number, in both catalogues; the shown
    // row that changed is signalled. Returns that row, or -1.
    int SetMark(const std::string& file, int status);
    // Sets the mark from the disk: "+" while the archive is there, else "".
    int MarkFromDisk(const std::string& file);

    // The piece of a catalogue record as a flow takes it, its archive and
    // folder worked out once; both are empty for a File that names no
    // plain file (nothing is fetched or extracted for it).
    TPiece PieceOf(const TOrvelDBRecord& record) const;
    TPiece PieceOf(const std::string& file) const;

    // The archive's path in lzh/; empty for a File that names no plain file.
    QString ArchivePath(const std::string& file) const;
    bool HasArchive(const std::string& file) const;
    // The piece's folder under mus/: its File's name part without the
    // extension, no final "/"; "." for an empty File or one that would lead
    // out of mus/.
    QString MusicFolderFor(const std::string& file) const;

    // The downloaded catalogue with the marks carried over from the full
    // one (MergeStates) and then made to agree with lzh/: "+" for every
    // piece whose archive is there, whatever the old catalogue said. Ready
    // to replace the full one.
    void CarryMarksOver(TOrvelDatabase& downloaded) const;
    // The full catalogue becomes a copy of merged, written to the
    // configuration folder and, as a copy, to the data directory, with the
    // pieces the update added (added) beside the copy. Each file is written
    // to a temporary first and all are put in place together: they never
    // tell of different updates. Returns why a catalogue file could not be
    // written (WriteFailed, naming the file and the system's reason), and
    // then nothing has changed, in memory or on disk; None otherwise.
    // newPieces: why the new pieces could not be kept, which is no failure
    // of the update: the catalogue is replaced all the same, and the old
    // file of new pieces removed.
    TFailure Replace(const TOrvelDatabase& merged, std::vector<std::string> added, TFailure& newPieces);
    QString NewPiecesFileName() const { return dataDir_ + QStringLiteral("orvelnewpieces.txt"); }

signals:
    // The shown rows were replaced: filled, sorted, filtered.
    void rowsReset();
    // One shown row's fields changed.
    void rowChanged(int row);

private:
    // The full catalogue's records in Sort's order for field, ascending.
    const std::vector<int>& SortedOrder(int field, bool ascending);

    QString configDir_;
    QString dataDir_;
    QString lzhDir_;
    QString musDir_;
    TOrvelDatabase master_;
    TOrvelDatabase display_;
    std::vector<std::string> newPieces_;
    bool newOnly_ = false;
    int sortColumn_ = 0;
    bool sortAscending_ = false;
    // The shown rows are in the header sort's order (else the full one's).
    bool headerSorted_ = false;
    std::string chosen_;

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
