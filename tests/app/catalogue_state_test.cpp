/*
 * Runs TCatalogueState against real files in temporary folders, to pin down how the master
 * catalogue, the shown catalogue, the archives on disk and the saved files stay in step. Each test
 * builds a Folders, writes a catalogue with Line and Write, then calls Load before it looks at the
 * master records. The shown catalogue is filled by a separate Restore or ShowNewPieces, so tests
 * that read it call one of these first. Expected marks are "" for none, "@" for downloading and
 * "+" for an archive on disk.
 */
#include "app/catalogue_state.h"

#include "base/orvel_error.h"
#include "support/core_test_support.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace orvel {
namespace {

using ::testing::ElementsAre;

// The caller pads number itself, as in "   3", and the quotes keep those blanks inside the field.
// The size is quoted because its own comma would otherwise split it into two fields.
std::string Line(const std::string& state, const std::string& number, const std::string& file)
{
    return state + ",,Title,Game,Anna,2008/01/02,\"  1:23\",\" 4\",\"  12,345\",\"" + number + "\"," + file + "\r\n";
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next call reads it. An existing file is replaced, and the parent folder must exist, since a
// stream makes none.
void Write(const QString& path, const std::string& bytes)
{
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// A configuration folder and a data directory, as the window sets them up.
struct Folders {
    // Declared before state, so it is destroyed after it: the folders outlive the object that uses
    // them.
    QTemporaryDir root;
    TCatalogueState state;
    Folders()
    {
        QDir().mkpath(root.filePath("config"));
        // Only the data folder itself is made here; the lzh and mus folders below it are left to
        // state, which the first test checks.
        QDir().mkpath(root.filePath("data"));
        state.SetConfigDir(root.filePath("config"));
        state.SetDataDir(root.filePath("data"));
    }
};

TEST(CatalogueState, FoldersEndWithASeparatorAndArchiveFoldersAreMade)
{
    Folders f;
    EXPECT_EQ(f.state.ConfigDir(), f.root.filePath("config/"));
    EXPECT_EQ(f.state.DatabaseFileName(), f.root.filePath("config/orveldatabase.csv"));
    EXPECT_EQ(f.state.IniFileName(), f.root.filePath("config/orvelplayer.ini"));
    EXPECT_EQ(f.state.DataDir(), f.root.filePath("data/"));
    EXPECT_EQ(f.state.LzhDir(), f.root.filePath("data/lzh/"));
    EXPECT_EQ(f.state.MusDir(), f.root.filePath("data/mus/"));
    EXPECT_TRUE(QFileInfo(f.state.LzhDir()).isDir());
    EXPECT_TRUE(QFileInfo(f.state.MusDir()).isDir());
    // A folder given with its separator keeps one.
    f.state.SetDataDir(f.root.filePath("data/"));
    EXPECT_EQ(f.state.LzhDir(), f.root.filePath("data/lzh/"));
}

TEST(CatalogueState, LoadCorrectsTheMarksFromTheArchivesAndRemovesLeftovers)
{
    Folders f;
    // One record for each correction: a.lzh is marked "@" but its archive is there, so it becomes
    // "+"; b.lzh is marked "+" without an archive and loses its mark; c.lzh has an archive but no
    // mark and gains "+".
    Write(f.state.DatabaseFileName(),
          Line("@", "   3", "a.lzh") + Line("+", "   2", "b.lzh") + Line("", "   1", "c.lzh"));
    Write(f.state.LzhDir() + "a.lzh", "x");
    Write(f.state.LzhDir() + "c.lzh", "x");
    // Yields the id of a process that has certainly ended: the child exits at once, and waitpid
    // reaps it. _exit keeps the child from running the exit handlers and flushing the buffers it
    // inherited from the test.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const QString leftover = f.state.LzhDir() + ".c.lzh." + QString::number(child) + "-0.tmp";
    Write(leftover, "half");

    f.state.Load();
    EXPECT_THAT(Column(f.state.MasterDatabase(), State), ElementsAre("+", "", "+"));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    // In memory only; the shown catalogue waits for Restore.
    EXPECT_EQ(ReadFile(f.state.DatabaseFileName().toStdString()).substr(0, 1), "@");
    EXPECT_EQ(f.state.DisplayDatabase().Count(), 0);
    f.state.Restore();
    EXPECT_THAT(Column(f.state.DisplayDatabase(), File), ElementsAre("a.lzh", "b.lzh", "c.lzh"));
}

TEST(CatalogueState, BadCatalogueFileKeepsWhatWasReadAndCorrectsNothing)
{
    Folders f;
    // The bad line stands between two good ones, so a single master record shows that reading
    // stopped there. Its mark stays "@" although a.lzh is on disk, where a complete load would
    // have made it "+".
    Write(f.state.DatabaseFileName(), Line("@", "   2", "a.lzh") + "broken\r\n" + Line("", "   1", "b.lzh"));
    Write(f.state.LzhDir() + "a.lzh", "x");
    EXPECT_THROW(f.state.Load(), TOrvelError);
    EXPECT_THAT(Column(f.state.MasterDatabase(), State), ElementsAre("@"));
    // No catalogue file at all is no error.
    Folders empty;
    EXPECT_NO_THROW(empty.state.Load());
    EXPECT_EQ(empty.state.MasterDatabase().Count(), 0);
}

TEST(CatalogueState, MarksGoToBothCatalogues)
{
    Folders f;
    Write(f.state.DatabaseFileName(), Line("", "   2", "a.lzh") + Line("", "   1", "b.lzh"));
    f.state.Load();
    f.state.Restore();
    // Puts the same piece at different rows: a.lzh is row 0 in the master catalogue and row 1 in
    // the shown one. A mark set by a shared row index would land on b.lzh in one of them. The 1
    // that SetMark returns matches the shown row.
    f.state.DisplayDatabase().Sort(Number, true); // shown: b, a
    EXPECT_EQ(f.state.SetMark("a.lzh", StateDownloading), 1);
    EXPECT_THAT(Column(f.state.MasterDatabase(), State), ElementsAre("@", ""));
    EXPECT_THAT(Column(f.state.DisplayDatabase(), State), ElementsAre("", "@"));
    EXPECT_EQ(f.state.SetMark("gone.lzh", StateDownloaded), -1);
    // From the disk: the archive is there or not.
    EXPECT_EQ(f.state.MarkFromDisk("a.lzh"), 1);
    EXPECT_THAT(Column(f.state.MasterDatabase(), State), ElementsAre("", ""));
    Write(f.state.LzhDir() + "a.lzh", "x");
    f.state.MarkFromDisk("a.lzh");
    EXPECT_THAT(Column(f.state.DisplayDatabase(), State), ElementsAre("", "+"));
}

TEST(CatalogueState, PathsOfAPiece)
{
    Folders f;
    QDir().mkpath(f.state.LzhDir() + "folder.lzh");
    Write(f.state.LzhDir() + "tune.lzh", "x");
    struct Case {
        std::string file;
        QString archive;
        bool has;
        QString folder;
    };
    const QString lzh = f.state.LzhDir();
    const QString mus = f.state.MusDir();
    // Only the last suffix is dropped for the music folder, so "a.b.lzh" gives "a.b" and a name
    // without a suffix stays whole. For "../x.lzh" the archive path is empty, while the music
    // folder keeps just "x" below mus.
    const Case cases[] = {
        {"tune.lzh", lzh + "tune.lzh", true, mus + "tune"},
        {"a.b.lzh", lzh + "a.b.lzh", false, mus + "a.b"},
        {"tune", lzh + "tune", false, mus + "tune"},
        // A folder where the archive should be is no archive.
        {"folder.lzh", lzh + "folder.lzh", false, mus + "folder"},
        // Names from the site that would lead out of the folders.
        {"../x.lzh", QString(), false, mus + "x"},
        {"..", QString(), false, "."},
        {"", QString(), false, "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.state.ArchivePath(c.file), c.archive) << c.file;
        EXPECT_EQ(f.state.HasArchive(c.file), c.has) << c.file;
        EXPECT_EQ(f.state.MusicFolderFor(c.file), c.folder) << c.file;
    }
}

TEST(CatalogueState, ReplaceSavesBothCopies)
{
    Folders f;
    // gone.lzh is missing from the download below but has a mark and an archive here, so
    // CarryMarksOver must add it. It comes first because its number, 500, is the highest; a.lzh,
    // present in both, must not appear twice.
    Write(f.state.DatabaseFileName(), Line("+", " 500", "gone.lzh") + Line("", "   1", "a.lzh"));
    Write(f.state.LzhDir() + "gone.lzh", "x");
    f.state.Load();
    TOrvelDatabase downloaded;
    downloaded.LoadFromText(Line("", "   2", "b.lzh") + Line("", "   1", "a.lzh"));
    f.state.CarryMarksOver(downloaded);
    EXPECT_THAT(Column(downloaded, File), ElementsAre("gone.lzh", "b.lzh", "a.lzh"));
    TFailure newPieces;
    EXPECT_FALSE(f.state.Replace(downloaded, {"b.lzh"}, newPieces).Failed());
    EXPECT_FALSE(newPieces.Failed());
    EXPECT_THAT(Column(f.state.MasterDatabase(), File), ElementsAre("gone.lzh", "b.lzh", "a.lzh"));
    const std::string text = f.state.MasterDatabase().ToText();
    EXPECT_EQ(ReadFile(f.state.DatabaseFileName().toStdString()), text);
    EXPECT_EQ(ReadFile((f.state.DataDir() + "orveldatabase.csv").toStdString()), text);
    EXPECT_EQ(ReadFile((f.state.DataDir() + "orvelnewpieces.txt").toStdString()), "b.lzh\n");

    // The new pieces are a view of their own, kept for the next run.
    f.state.ShowNewPieces();
    EXPECT_THAT(Column(f.state.DisplayDatabase(), File), ElementsAre("b.lzh"));
    f.state.Filter("a.lzh");
    EXPECT_THAT(Column(f.state.DisplayDatabase(), File), ElementsAre());
    // A second state on the same folders plays the next run: it knows the new pieces only from the
    // file that Replace wrote.
    TCatalogueState next;
    next.SetConfigDir(f.root.filePath("config"));
    next.SetDataDir(f.root.filePath("data"));
    next.Load();
    EXPECT_THAT(next.NewPieces(), ElementsAre("b.lzh"));
    next.Restore();
    EXPECT_FALSE(next.ShowsNewPieces());
    EXPECT_EQ(next.DisplayDatabase().Count(), 3);

    // A new-pieces file that cannot be put in place (a folder stands at its
    // name) is no failure of the update: the catalogue is replaced, and no
    // file tells of another update's new pieces.
    QFile::remove(f.state.NewPiecesFileName());
    ASSERT_TRUE(QDir().mkpath(f.state.NewPiecesFileName()));
    TOrvelDatabase again;
    // CarryMarksOver is not called this time, so the saved text is expected to hold just these two
    // records.
    again.LoadFromText(Line("", "   3", "c.lzh") + Line("", "   1", "a.lzh"));
    EXPECT_FALSE(f.state.Replace(again, {"c.lzh"}, newPieces).Failed());
    EXPECT_EQ(newPieces.kind, FailureKind::WriteFailed);
    EXPECT_EQ(newPieces.subject, f.state.NewPiecesFileName());
    EXPECT_EQ(ReadFile(f.state.DatabaseFileName().toStdString()), again.ToText());
    EXPECT_EQ(ReadFile((f.state.DataDir() + "orveldatabase.csv").toStdString()), again.ToText());
    EXPECT_THAT(f.state.NewPieces(), ElementsAre());
    ASSERT_TRUE(QDir(f.state.NewPiecesFileName()).removeRecursively());

    // A copy that cannot be written fails the replacement, which then
    // changes nothing: neither the file it could write nor the catalogue.
    const std::string before = f.state.MasterDatabase().ToText();
    // Only the data copy is made impossible to write; the configuration folder still accepts one.
    // That is the case in which a half-done replacement would show, as a changed catalogue file
    // there.
    QDir(f.state.DataDir()).removeRecursively();
    TOrvelDatabase smaller;
    smaller.LoadFromText(Line("", "   1", "a.lzh"));
    const TFailure failed = f.state.Replace(smaller, {}, newPieces);
    EXPECT_EQ(failed.kind, FailureKind::WriteFailed);
    EXPECT_EQ(Reason(failed), "cannot write " + f.state.DataDir() + "orveldatabase.csv: its folder does not exist");
    EXPECT_EQ(ReadFile(f.state.DatabaseFileName().toStdString()), before);
    EXPECT_EQ(f.state.MasterDatabase().ToText(), before);
}

} // namespace
} // namespace orvel
