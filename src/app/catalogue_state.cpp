/*
 * Keeps two sets of records, master_ with the full catalogue and display_ with clones of the rows
 * being shown, so that sorting or filtering the view leaves the master order alone. The folders
 * have to be set before Load, which fills master_; neither Load nor Replace touches display_, so
 * Restore or Filter must follow to show the result. Filtering goes through ShowMatching, which
 * searches a folded index of master_ and clones the hits. The index and the cached sort order are
 * rebuilt when version_ moves, so code that replaces master_ has to bump it. Marks have their own
 * counter, because they affect the State order alone.
 */
#include "app/catalogue_state.h"

#include "app/list_columns.h"
#include "base/atomic_file.h"
#include "base/names.h"
#include "base/orvel_error.h"
#include "base/text_lines.h"
#include "base/utf8_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

namespace orvel {

namespace {

// Paths here are built by plain concatenation, so the slash must be there: "/data" becomes
// "/data/", and "/data/" stays as it is.
QString WithTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The names of a folder's files, hidden ones included.
std::vector<std::string> FolderEntries(const QString& folder)
{
    // Bare names without the folder, which is the form the File field is compared with; a folder
    // that does not exist gives an empty list.
    std::vector<std::string> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        names.push_back(name.toStdString());
    return names;
}

} // namespace

TCatalogueState::TCatalogueState(QObject* parent) : QObject(parent) {}

void TCatalogueState::SetConfigDir(const QString& folder)
{
    configDir_ = WithTrailingSlash(folder);
}

void TCatalogueState::SetDataDir(const QString& folder)
{
    dataDir_ = WithTrailingSlash(folder);
    lzhDir_ = dataDir_ + QStringLiteral("lzh/");
    musDir_ = dataDir_ + QStringLiteral("mus/");
    // The results are not looked at: what needs a folder fails on its own.
    QDir().mkdir(lzhDir_);
    // mkdir also returns false for a folder that already exists, so its result would not tell a
    // failure from an ordinary later start.
    QDir().mkdir(musDir_);
}

void TCatalogueState::Load()
{
    // One look at the archive folder instead of one per record; saves that
    // were killed midway left temporary files there and beside the
    // catalogue and the settings.
    const std::vector<std::string> lzh = FolderEntries(lzhDir_);
    RemoveStaleTemporaries(lzhDir_.toStdString(), lzh, {});
    RemoveStaleTemporaries(configDir_.toStdString(), FolderEntries(configDir_),
                           {"orvelplayer.ini", "orveldatabase.csv"});
    RemoveStaleTemporaries(dataDir_.toStdString(), FolderEntries(dataDir_), {"orveldatabase.csv"});

    // Bumped before the file is read: LoadFromFile can throw with part of the records loaded, and
    // the index and sort cache must count as outdated then too.
    ++version_;
    newPieces_.clear();
    try {
        if (QFileInfo(NewPiecesFileName()).isFile()) {
            const std::string text = ReadWholeFile(NewPiecesFileName().toStdString());
            TLineReader lines(text);
            for (std::string_view line; lines.Next(line);)
                if (!line.empty())
                    newPieces_.emplace_back(line);
        }
    } catch (const TOrvelError&) {
        newPieces_.clear(); // none known: the next update tells them again
    }
    if (QFileInfo(DatabaseFileName()).isFile())
        master_.LoadFromFile(DatabaseFileName().toStdString());
    // Runs last, on the loaded records, since archives may have come or gone after the marks were
    // saved. It uses the listing taken at the top.
    master_.CorrectMarks(std::unordered_set<std::string>(lzh.begin(), lzh.end()));
}

void TCatalogueState::Restore()
{
    // sortColumn_ keeps its value, but with the direction cleared the next click on that column
    // sorts ascending.
    newOnly_ = false;
    headerSorted_ = false;
    sortAscending_ = false;
    display_.Assign(master_);
    emit rowsReset();
}

void TCatalogueState::Filter(std::string_view query)
{
    // Without a header sort the field is -1, which ShowMatching takes as the full catalogue's
    // order; the direction is then ignored.
    ShowMatching(query, headerSorted_ ? ListColumn(sortColumn_).field : -1, sortAscending_);
}

void TCatalogueState::ShowNewPieces()
{
    // Must be set before Filter, which reads it to limit the rows to newPieces_.
    newOnly_ = true;
    headerSorted_ = false;
    sortAscending_ = false;
    Filter({});
}

void TCatalogueState::SortByColumn(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // The same column flips the direction, another one starts ascending. From a fresh state
    // (column 0, false) clicks on 0, 0, 3 give ascending, descending, ascending.
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    headerSorted_ = true;
    display_.Sort(ListColumn(column).field, sortAscending_);
    emit rowsReset();
}

void TCatalogueState::ApplySort(int column, int order)
{
    // The column is clamped, so 42 becomes 9 and -1 becomes 0, and later ListColumn calls get a
    // valid index. An order other than 1 or 2 means no sort, and the shown rows stay untouched.
    sortColumn_ = std::clamp(column, 0, ColumnCount - 1);
    sortAscending_ = order == 1;
    headerSorted_ = order == 1 || order == 2;
    if (headerSorted_) {
        display_.Sort(ListColumn(sortColumn_).field, sortAscending_);
        emit rowsReset();
    }
}

void TCatalogueState::ShowMatching(std::string_view query, int sortField, bool ascending)
{
    // indexedVersion_ starts at the largest value, so the first call always builds the index. Mark
    // changes do not need a new one, as State is not among the searched fields.
    if (indexedVersion_ != version_) {
        finder_.Index(master_);
        indexedVersion_ = version_;
    }
    std::vector<int> order;
    if (sortField >= 0) {
        order = SortedOrder(sortField, ascending);
    } else {
        // The identity order: three records give 0, 1, 2.
        order.resize(static_cast<std::size_t>(master_.Count()));
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
    }
    display_.Clear();
    std::unordered_set<std::string_view> scope;
    // The set holds views into newPieces_, which must not change while it is in use.
    if (newOnly_)
        scope.insert(newPieces_.begin(), newPieces_.end());
    // Find keeps the sequence of order, so the rows are added already sorted and display_ needs no
    // sort of its own.
    for (const int i : finder_.Find(query, order)) {
        const TOrvelDBRecord& record = master_.GetRecord(i);
        if (!newOnly_ || scope.count(record.GetField(File)))
            display_.Add(TOrvelDBRecord::CloneRecord(record));
    }
    emit rowsReset();
}

const std::vector<int>& TCatalogueState::SortedOrder(int field, bool ascending)
{
    SortCache& c = sorted_;
    // A changed mark outdates the order just when sorting by State; a cached Title order survives
    // it. The returned reference is to the cache, and the next call may overwrite it.
    if (c.version != version_ || c.field != field || c.ascending != ascending ||
        (field == State && c.marksVersion != marksVersion_)) {
        c.order = master_.SortedOrder(field, ascending);
        c.version = version_;
        c.marksVersion = marksVersion_;
        c.field = field;
        c.ascending = ascending;
    }
    return c.order;
}

int TCatalogueState::SetMark(const std::string& file, int status)
{
    // at() throws for a status out of range, before either catalogue is changed.
    const std::string_view mark = StateMarks.at(static_cast<std::size_t>(status));
    if (const int i = master_.Find(File, file); i >= 0) {
        master_.GetRecord(i).SetField(State, mark);
        ++marksVersion_;
    }
    // The piece may be filtered out of the shown rows. The master record has its mark by then, so
    // a later Filter clones the new value.
    const int j = display_.Find(File, file);
    if (j >= 0) {
        display_.GetRecord(j).SetField(State, mark);
        emit rowChanged(j);
    }
    return j;
}

int TCatalogueState::MarkFromDisk(const std::string& file)
{
    return SetMark(file, HasArchive(file) ? StateDownloaded : StateNone);
}

TPiece TCatalogueState::PieceOf(const TOrvelDBRecord& record) const
{
    // The lookup by file fills archive and folder; number and title are then taken from the given
    // record, replacing a title found in master_.
    TPiece piece = PieceOf(std::string(record.GetField(File)));
    piece.number = record.GetField(Number);
    piece.title = FromUtf8(record.GetField(Title));
    return piece;
}

TPiece TCatalogueState::PieceOf(const std::string& file) const
{
    TPiece piece;
    piece.file = file;
    const QString folder = MusicFolderFor(file);
    // Archive and folder are set together or both left empty: "." or an empty archive path means
    // the name is not usable.
    if (folder != QStringLiteral(".")) {
        piece.archive = ArchivePath(file);
        piece.folder = piece.archive.isEmpty() ? QString() : folder;
    }
    if (piece.folder.isEmpty())
        piece.archive.clear();
    if (const int i = master_.Find(File, file); i >= 0)
        piece.title = FromUtf8(master_.GetRecord(i).GetField(Title));
    return piece;
}

QString TCatalogueState::ArchivePath(const std::string& file) const
{
    // The name comes from the web site: it must name a file in the archive
    // folder and nothing else.
    return IsPlainName(file) ? lzhDir_ + FromUtf8(file) : QString();
}

bool TCatalogueState::HasArchive(const std::string& file) const
{
    const QString path = ArchivePath(file);
    // isFile is false for a directory of that name, so it does not count as an archive.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString TCatalogueState::MusicFolderFor(const std::string& file) const
{
    if (file.empty())
        return QStringLiteral(".");
    // A name from the web site never leads out of the music folder.
    const std::string folder = PieceFolderName(file);
    return folder.empty() ? QStringLiteral(".") : musDir_ + FromUtf8(folder);
}

void TCatalogueState::CarryMarksOver(TOrvelDatabase& downloaded) const
{
    // The order matters: the old marks are merged first, then the folder listing corrects them, so
    // the disk has the last word.
    downloaded.MergeStates(master_);
    const std::vector<std::string> lzh = FolderEntries(lzhDir_);
    downloaded.CorrectMarks(std::unordered_set<std::string>(lzh.begin(), lzh.end()));
}

TFailure TCatalogueState::Replace(const TOrvelDatabase& merged, std::vector<std::string> added, TFailure& newPieces)
{
    newPieces = {};
    // Each file is written beside itself first; only once both copies of
    // the catalogue are, they are put in place, and the new pieces with
    // them: the three never tell of different updates.
    const std::string text = merged.ToText();
    // One name a line, the form Load reads back: a.lzh and b.lzh become "a.lzh\nb.lzh\n".
    std::string names;
    for (const std::string& file : added)
        names += file + '\n';
    const auto writeFailed = [](const TOrvelError& e, const std::string& path) {
        return TFailure::Of(FailureKind::WriteFailed, FromUtf8(path), FromUtf8(e.Reason()));
    };
    std::vector<std::unique_ptr<TPreparedFile>> catalogues;
    for (const QString& path : {DatabaseFileName(), dataDir_ + QStringLiteral("orveldatabase.csv")}) {
        try {
            catalogues.push_back(std::make_unique<TPreparedFile>(path.toStdString(), text));
        } catch (const TOrvelError& e) {
            return writeFailed(e, path.toStdString());
        }
    }
    // Stays null when preparing fails. That failure is noted in newPieces and the catalogue is
    // still replaced.
    std::unique_ptr<TPreparedFile> news;
    try {
        news = std::make_unique<TPreparedFile>(NewPiecesFileName().toStdString(), names);
    } catch (const TOrvelError& e) {
        newPieces = writeFailed(e, NewPiecesFileName().toStdString());
    }
    // The copy in the data directory first: the program never reads it.
    for (auto it = catalogues.rbegin(); it != catalogues.rend(); ++it) {
        try {
            (*it)->Commit();
        } catch (const TOrvelError& e) {
            return writeFailed(e, (*it)->Path());
        }
    }
    // Reached once both catalogue files are committed; memory follows the disk from here. The new
    // version makes the next Filter rebuild its index and order.
    ++version_;
    master_.Assign(merged);
    newPieces_ = std::move(added);
    try {
        if (news)
            news->Commit();
    } catch (const TOrvelError& e) {
        newPieces = writeFailed(e, news->Path());
    }
    // Covers a failure in preparing as well as in committing. File and list are dropped together,
    // so the next run also finds no new pieces.
    if (newPieces.Failed()) {
        // What the file says would be another update's: it goes.
        QFile::remove(NewPiecesFileName());
        newPieces_.clear();
    }
    return {};
}

} // namespace orvel
