// Hostile catalogue rows: loading keeps what it can or reports the program's
// error, stays fast and small, and no File value leads a write out of the
// data folder.

#include "app/forms/PlayerForm.h"

#include "support/core_test_support.h"
#include "ui/error_report.h"
#include "catalogue/catalogue_db.h"
#include "base/orvel_error.h"
#include "app/status_texts.h"
#include "fetch/forms/DlLzhDlg.h"
#include "net/download_stream.h"

#include "support/local_site.h"
#include "support/window_test_support.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace orvel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Bounds for one measured step in the tests below that work on the database directly. The window
// tests allow 10'000 ms instead.
constexpr double TimeLimitMs = 5000;
constexpr long long MemoryLimitKiB = 256 * 1024;
constexpr std::size_t MiB = 1 << 20;

struct Cost {
    double ms;
    long long peakGrowthKiB;
};

// Runs f and measures its time and how far it raised the peak resident size.
Cost Measure(const std::function<void()>& f)
{
    // Writing 5 here resets VmHWM to the current resident size. Without it, a high peak from an
    // earlier case would hide the growth caused by f. The temporary stream closes at the end of
    // the statement, so the reset has taken effect before base is read.
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak restarts at the current size
    const long long base = StatusKiB("VmHWM");
    const auto start = Clock::now();
    f();
    // Braced initialisers are evaluated left to right, so the clock stops before StatusKiB runs
    // and its cost is not counted.
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), StatusKiB("VmHWM") - base};
}

// Builds one catalogue row of eleven fields ending in CR LF. state and file go in unquoted, so
// callers must pass values without commas, quotes or line ends; hostile values go through Record
// instead.
std::string Line(const std::string& state, const std::string& number, const std::string& file)
{
    return state + ",\xE2\x98\x85,\"title " + number + "\",Game,Anna,2008/01/02,\"  1:23\",\" 4\",\"  12,345\",\"" +
           number + "\"," + file + "\r\n";
}

// Parses a harmless row first, then puts file in place with SetField, so its bytes reach the
// record without passing through the CSV parser.
std::unique_ptr<TOrvelDBRecord> Record(const std::string& number, const std::string& file,
                                       const std::string& state = "")
{
    auto record = std::make_unique<TOrvelDBRecord>();
    record->SetCSVLine(Line(state, number, "x.lzh"));
    record->SetField(File, file);
    return record;
}

// File values that are not plain file names, or are on the edge of one.
const std::vector<std::string>& HostileFiles()
{
    // Built once, so the returned reference stays valid for the whole run. The entry with a NUL
    // gives its length, 8 (three letters, the NUL, four more characters), because a bare literal
    // would end at the zero byte.
    static const std::vector<std::string> files = {
        "a/b.lzh",
        "a\\b.lzh",
        "..",
        ".",
        "../../escape.lzh",
        "..\\..\\esc.lzh",
        "/tmp/abs.lzh",
        "c:x.lzh",
        "ctl\x01\x1f.lzh",
        std::string("nul\0.lzh", 8),
        "del\x7f.lzh",
        "line\tend.lzh",
    };
    return files;
}

// Eleven quoted fields of 1 MiB each, as one line.
std::string BigFieldsLine()
{
    // Field f is filled with the letter 'a' + f, so neighbouring fields differ: 'a' for the first,
    // 'k' for the eleventh.
    std::string line;
    for (int f = 0; f < FieldCount; ++f)
        line += (f ? ",\"" : "\"") + std::string(MiB, static_cast<char>('a' + f)) + "\"";
    return line + "\r\n";
}

// Numbers run from 0 to count - 1 while File stays the same, so rows can be told apart by Number
// but not by File.
std::string RowsOfOneFile(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += Line("", std::to_string(i), "same.lzh");
    return text;
}

// The seed is fixed by the caller and mt19937's sequence is set by the standard, so a failing case
// comes back with the same bytes. The cast keeps the low 8 bits of each draw, which lets NULs,
// quotes, commas and line ends occur.
std::string Garbage(unsigned seed)
{
    std::string bytes(MiB, '\0');
    std::mt19937 random(seed);
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

TEST(HostileCatalogue, HostileFieldsSurviveSaveAndLoadByteForByte)
{
    std::vector<std::string> values = HostileFiles();
    // Adds values that are awkward for the CSV format rather than for the file system: outer
    // blanks, quotes, commas, an empty value, bytes that are not UTF-8, and 1 MiB fields.
    values.insert(values.end(),
                  {" lead.lzh", "\t\x01lead.lzh", "trail.lzh ", "\"quoted\".lzh", "a,b.lzh", "",
                   "\xFF\xFE\x80 not UTF-8", std::string(MiB, 'm'), std::string(MiB, '"'), std::string(MiB, ',')});
    TOrvelDatabase db;
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto record = Record(std::to_string(i), values[i]);
        // Title takes the list in reverse, so each value is tried in two columns. With 22 values,
        // row 0 has File "a/b.lzh" and a Title of 1 MiB of commas.
        record->SetField(Title, values[values.size() - 1 - i]);
        db.Add(std::move(record));
    }
    const QTemporaryDir folder;
    const std::string file = folder.filePath("orveldatabase.csv").toStdString();
    db.SaveToFile(file);
    TOrvelDatabase loaded;
    // Covers the load alone; building the rows and saving them stay outside the figures.
    const Cost cost = Measure([&] { loaded.LoadFromFile(file); });

    std::printf("[figures] %zu hostile rows (%.1f MiB file): load %.0f ms, peak RSS growth %lld KiB\n", values.size(),
                static_cast<double>(db.ToText().size()) / MiB, cost.ms, cost.peakGrowthKiB);
    // Must stop the test on a mismatch, because the loop below reads loaded by the row numbers of
    // db.
    ASSERT_EQ(loaded.Count(), db.Count());
    // Compares inside EXPECT_TRUE rather than with EXPECT_EQ, so a failure names the row and field
    // instead of printing values of 1 MiB.
    for (int i = 0; i < db.Count(); ++i)
        for (int f = 0; f < FieldCount; ++f)
            EXPECT_TRUE(loaded.GetRecord(i).GetField(f) == db.GetRecord(i).GetField(f))
                << "row " << i << " field " << f;
    EXPECT_LT(cost.ms, TimeLimitMs);
    EXPECT_LT(cost.peakGrowthKiB, MemoryLimitKiB);
}

TEST(HostileCatalogue, HostileTextLoadsOrRaisesTheErrorKeepingEarlierRows)
{
    // Number 2 comes before number 1 on purpose: the checks on rows 0 and 1 below then show that
    // file order is kept, not an order by number.
    const std::string good = Line("", "2", "g2.lzh") + Line("+", "1", "g1.lzh");

    struct Case {
        const char* name;
        std::string text;
        int rows;          // rows loaded, with or without the error
        const char* error; // "" when the load succeeds, "any" for a reported bad line
    };
    // A bad last line adds no row, so those cases stay at the 2 good ones, while a line of nothing
    // but commas still counts as a third. Garbage may hold lines that parse before the bad one, so
    // its 2 is a lower bound.
    const Case cases[] = {
        {"eleven fields of 1 MiB", good + BigFieldsLine(), 3, ""},
        {"1 MiB of commas", good + std::string(MiB, ','), 3, ""},
        {"1 MiB of quotes", good + std::string(MiB, '"'), 2, "List index (1) out of bounds"},
        {"1 MiB of blanks", good + std::string(MiB, ' '), 2, "List index (0) out of bounds"},
        {"1 MiB of NUL bytes", good + std::string(MiB, '\0'), 2, "List index (0) out of bounds"},
        {"1 MiB of line ends", good + std::string(MiB, '\n'), 2, "List index (0) out of bounds"},
        {"binary garbage", good + Garbage(11), 2, "any"},
        {"100,000 rows of one File", RowsOfOneFile(100'000), 100'000, ""},
    };
    std::printf("[figures] text | rows | error | ms | peak RSS growth KiB\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOrvelDatabase db;
        std::string error;
        // The catch sits inside the measured function, so a load that throws still yields its
        // cost, and db can be examined for the rows read before the error. Another exception type
        // escapes and fails the test.
        const Cost cost = Measure([&] {
            try {
                db.LoadFromText(c.text);
            } catch (const TOrvelError& e) {
                error = e.what();
            }
        });
        std::printf("[figures] %s | %d | %s | %.0f | %lld\n", c.name, db.Count(), error.empty() ? "-" : error.c_str(),
                    cost.ms, cost.peakGrowthKiB);
        if (std::string(c.error) == "any") {
            // The index depends on the random bytes, so just the form of the message is checked.
            // An empty error does not match either, so garbage that loads without complaint fails
            // here.
            EXPECT_TRUE(std::regex_match(error, std::regex(R"(List index \(\d+\) out of bounds)"))) << error;
            EXPECT_GE(db.Count(), c.rows);
        } else {
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(db.Count(), c.rows);
        }
        // False for the 100,000-row text, which starts with number 0 and has no g2.lzh row to look
        // for.
        if (c.text.starts_with(good)) {
            ASSERT_GE(db.Count(), 2);
            EXPECT_EQ(db.GetRecord(0).GetField(File), "g2.lzh");
            EXPECT_EQ(db.GetRecord(1).GetField(File), "g1.lzh");
        }
        EXPECT_LT(cost.ms, TimeLimitMs);
        EXPECT_LT(cost.peakGrowthKiB, MemoryLimitKiB);
    }
}

// Growth is checked through the time limit: comparing 100,000 rows with 100,000 others pair by
// pair would be 10^10 comparisons, far too many for TimeLimitMs.
TEST(HostileCatalogue, MergeStatesAndFindStayLinearOverOneFileRepeated)
{
    constexpr int N = 100'000;
    struct Case {
        const char* name;
        bool previousDistinct; // the old catalogue's Files all differ
        // With distinct old Files, 100,000 new rows and the 99,999 old "+" rows make 199,999; the
        // old "@" row is dropped. With one shared File no old row has left the listing, so the
        // count stays at 100,000.
        int rows;
        int downloaded; // rows marked "+" afterwards
    };
    // The old rows are all "+" but the last, "@": only downloaded rows that
    // left the listing are kept, and every old row of the shared File names
    // the first new one, so the last old State wins there.
    const Case cases[] = {
        {"100,000 x one File, old catalogue the same", false, N, 0},
        {"100,000 x one File, old catalogue 100,000 distinct", true, 2 * N - 1, N - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOrvelDatabase fresh;
        TOrvelDatabase previous;
        for (int i = 0; i < N; ++i) {
            fresh.Add(Record(std::to_string(i), "same.lzh"));
            previous.Add(Record(std::to_string(i), c.previousDistinct ? "p" + std::to_string(i) + ".lzh" : "same.lzh",
                                i == N - 1 ? "@" : "+"));
        }
        const Cost merge = Measure([&] { fresh.MergeStates(previous); });
        long long found = 0;
        // Twenty searches in total, hence the division by 20 in the printout; the limit applies to
        // their sum. "absent.lzh" matches no row, so each search for it has to go through the
        // whole catalogue.
        const Cost find = Measure([&] {
            for (int k = 0; k < 10; ++k)
                found += fresh.Find(File, "absent.lzh") + fresh.Find(File, "p0.lzh");
        });
        std::printf("[figures] %s: MergeStates %.0f ms (peak RSS growth %lld KiB), one Find %.1f ms\n", c.name,
                    merge.ms, merge.peakGrowthKiB, find.ms / 20);
        EXPECT_EQ(fresh.Count(), c.rows);
        EXPECT_LT(merge.ms, TimeLimitMs);
        EXPECT_LT(find.ms, TimeLimitMs);
        EXPECT_LT(merge.peakGrowthKiB, MemoryLimitKiB);

        std::map<std::string, int> states;
        std::string stateOfNumberZero;
        for (int i = 0; i < fresh.Count(); ++i) {
            const TOrvelDBRecord& r = fresh.GetRecord(i);
            ++states[std::string(r.GetField(State))];
            // Number alone is not enough: in the distinct case the kept old row p0.lzh also has
            // number 0. The File test picks the new row.
            if (r.GetField(Number) == "0" && r.GetField(File) == "same.lzh")
                stateOfNumberZero = r.GetField(State);
        }
        // Indexing the map creates a zero count when no row is "+", which is what the first case
        // expects.
        EXPECT_EQ(states["+"], c.downloaded);
        EXPECT_EQ(stateOfNumberZero, c.previousDistinct ? "" : "@");
        // Each miss adds -1. If p0.lzh is absent too, ten rounds give 10 * (-1 - 1) = -20; if it
        // is found at row r, they give 10 * (r - 1).
        EXPECT_EQ(found, c.previousDistinct ? 10LL * (fresh.Find(File, "p0.lzh") - 1) : -20LL);
    }
}

// A fetched archive is saved under its File; any plain name up to the
// 255-byte limit must do, whatever it holds.
TEST(HostileCatalogue, ArchiveSavesUnderAnyPlainNameUpToTheLengthLimit)
{
    // 251 is the 255-byte limit less the four bytes of ".lzh". Characters are added whole: 83 of
    // them make 249 bytes, and one more would make 252.
    std::string japanese;
    while (japanese.size() + 3 <= 251)
        japanese += "\xE6\x9B\xB2"; // 曲, 3 bytes
    // One "a" and 62 emoji make 249 bytes; the limit counts bytes, not characters or UTF-16 units.
    std::string emoji = "a";
    while (emoji.size() + 4 <= 251)
        emoji += "\xF0\x9F\x8E\xB5"; // 4 bytes, two UTF-16 units
    // "%2" is a place marker to QString::arg, so a name made of 125 of them would come out changed
    // if it were used as a format text.
    std::string placeholders;
    while (placeholders.size() + 2 <= 251)
        placeholders += "%2";
    const std::string names[] = {
        std::string(251, 'n') + ".lzh", japanese + ".lzh", emoji + ".lzh", placeholders + ".lzh", "%1%3.lzh",
    };
    const QTemporaryDir temporary;
    const fs::path folder = temporary.path().toStdString();
    // One stream serves all the names, so each save must write the seven bytes from the start
    // again and leave them in the stream.
    TDownloadSTream stream;
    stream.WriteAll("archive", 7);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path target = folder / name;
        EXPECT_NO_THROW(stream.SaveToFile(target.string()));
        EXPECT_EQ(ReadBytes(QString::fromStdString(target.string())), "archive");
        std::vector<std::string> present;
        // Listing the folder shows both that the name was stored byte for byte and that no
        // temporary file stayed beside it.
        for (const auto& item : fs::directory_iterator(folder))
            present.push_back(item.path().filename().string());
        EXPECT_EQ(present, std::vector<std::string>{name});
        // Cleared for the next round, whose listing must again hold a single name.
        fs::remove(target);
    }
}

// ---------------------------------------------------------------------------
// Through the main window.

struct Entry {
    bool folder;
    qint64 size;
    qint64 modified;
    // Lets two whole Snapshot maps be compared with ==, as the test of plain but hostile names
    // does.
    bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<QString, Entry>;

// Everything under root, links not followed.
Snapshot Take(const QString& root)
{
    Snapshot snapshot;
    // Hidden and System bring in dot files, broken links and special files, so a stray temporary
    // file or link cannot go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Size and modification time reveal a file rewritten in place, which its path alone would
        // not.
        snapshot[info.filePath()] = {info.isDir(), info.size(), info.lastModified().toMSecsSinceEpoch()};
    }
    return snapshot;
}

QString FromUtf8(const std::string& s)
{
    // The length is passed on, so a NUL inside a name is kept instead of ending the text there.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

TEST(HostileCatalogueWindow, NonPlainFilesAreNeitherFetchedNorExtractedAndNothingLeavesTheMusicFolder)
{
    TTestProfile profile;
    // A ranking server that answers anything: a request would show.
    TLocalSite site({"--genre-rows", "3,0,0,0,0,0,0,0,0,0,0,0"});
    ASSERT_TRUE(site.IsRunning());
    profile.WriteSettings("[Site]\nRankingBaseUrl=" + site.BaseUrl() + "\n");
    TOrvelDatabase catalogue;
    for (const std::string& file : HostileFiles())
        catalogue.Add(Record("   3", file));
    catalogue.SaveToFile(profile.Catalogue().toStdString());
    // An archive a refused name would reach if it were joined to the archive folder.
    QDir().mkpath(profile.dataDir + "/lzh/a");
    // With a real archive at lzh/a/b.lzh, an extraction that joined "a/b.lzh" to the folder would
    // succeed and leave files behind. Without it, such an extraction would fail just for want of a
    // file, and the test would prove nothing.
    WriteBytes(profile.dataDir + "/lzh/a/b.lzh", ReadBytes(QString(ORVEL_FIXTURES_DIR) + "/lzh/level2.lzh"));

    auto window = StartWindow();
    ASSERT_EQ(window->Catalogue().DisplayDatabase().Count(), static_cast<int>(HostileFiles().size()));
    const QString musicFolder = profile.dataDir + "/mus/";
    // A download that started would open its dialog, then the mismatch box.
    QStringList modals;
    // Closes a dialog that should not have come, so the run does not hang on it, and notes its
    // title for the check at the end.
    AnswerModalWhen([&](QWidget* modal) {
        modals << modal->windowTitle();
        modal->close();
        return false;
    });
    for (const std::string& file : HostileFiles()) {
        SCOPED_TRACE(::testing::PrintToString(file));
        // Taken before the row is selected, because selecting may itself create a folder and that
        // must be judged too.
        const Snapshot before = Take(profile.root.path());
        QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);

        window->SelectByFileName(file); // a click on the row: shows, maybe makes, its music folder
        // Ensures the two commands below act on this very row; otherwise their refusal would say
        // nothing about file.
        ASSERT_EQ(window->SelectedFileName(), file);
        Seam(window).Menus().ForceExtractCommand->trigger();
        EXPECT_TRUE(WaitForIdle(window));
        Seam(window).Menus().ForceDownloadCommand->trigger();
        EXPECT_TRUE(WaitForIdle(window));

        // A single message is expected for both commands. The "Downloading Muse data file ..."
        // line that a started fetch shows must be missing, so the name was refused before any
        // fetch.
        EXPECT_EQ(Texts(status), QStringList{QStringLiteral("Download %1 !!! FAILED !!!.").arg(FromUtf8(file))});
        EXPECT_FALSE(window.downloadLzh->isVisible());
        // All that may appear is an empty folder right inside the music folder.
        const Snapshot after = Take(profile.root.path());
        for (const auto& [path, entry] : after) {
            const auto was = before.find(path);
            // The music folder's own modification time changes when a folder is made in it, so
            // that one entry may differ as long as it is still a folder. musicFolder ends in a
            // slash, hence the one added to path.
            if (was != before.end() && (was->second == entry || (path + '/' == musicFolder && entry.folder)))
                continue;
            // What follows the music folder in the path may hold no further slash: mus/x passes,
            // mus/x/y does not.
            EXPECT_TRUE(entry.folder && path.startsWith(musicFolder) && !path.mid(musicFolder.size()).contains('/') &&
                        QDir(path).isEmpty())
                << path.toStdString();
        }
        // The loop above walks the later snapshot and cannot see what has vanished, so removals
        // need this pass the other way.
        for (const auto& [path, entry] : before)
            EXPECT_TRUE(after.count(path)) << "removed: " << path.toStdString();
    }
    CancelPendingAnswers();
    EXPECT_EQ(modals, QStringList());
}

TEST(HostileCatalogueWindow, PlainButHostileFilesFailAtTheSiteAndWriteNothing)
{
    TTestProfile profile;
    TLocalSite site({"--genre-rows", "3,0,0,0,0,0,0,0,0,0,0,0"});
    ASSERT_TRUE(site.IsRunning());
    profile.WriteSettings("[Site]\nRankingBaseUrl=" + site.BaseUrl() + "\n");
    // The site links piece 3 to m00003.lzh; these rows claim another name for it.
    const std::vector<std::string> files = {" m00003.lzh", "m00003.lzh ", std::string(MiB, 'm') + ".lzh",
                                            std::string(300, 'n') + ".lzh"};
    TOrvelDatabase catalogue;
    // The first two names differ from the site's by one blank, and the last two, at 1 MiB plus 4
    // and 304 bytes, are longer than a file name may be. Each has to survive the catalogue
    // unchanged to be selected below.
    for (const std::string& file : files)
        catalogue.Add(Record("   3", file));
    catalogue.SaveToFile(profile.Catalogue().toStdString());
    auto window = StartWindow();
    ASSERT_EQ(window->Catalogue().DisplayDatabase().Count(), static_cast<int>(files.size()));

    for (const std::string& file : files) {
        SCOPED_TRACE(file.substr(0, 20));
        window->SelectByFileName(file);
        // Taken after the selection, unlike in the test above, so a music folder made by the click
        // is not counted and the comparison below can demand no change at all.
        const Snapshot before = Take(profile.root.path());
        QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
        QString message;
        // Set up before the command is triggered, since the box opens while the fetch is running
        // and message is filled from it.
        CloseNextMessageBox(message);
        const auto start = Clock::now();
        Seam(window).Menus().ForceDownloadCommand->trigger();
        EXPECT_TRUE(WaitForIdle(window));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        CancelPendingAnswers();
        std::printf("[figures] fetch of File %s... (%zu bytes): %.0f ms\n",
                    ::testing::PrintToString(file.substr(0, 12)).c_str(), file.size(), ms);

        EXPECT_EQ(message, MismatchText());
        // Two messages here: a plain name does start a fetch, and the failure comes after it.
        EXPECT_EQ(Texts(status), QStringList({"Downloading Muse data file ...",
                                              QStringLiteral("Download %1 !!! FAILED !!!.").arg(FromUtf8(file))}));
        EXPECT_TRUE(Take(profile.root.path()) == before);
        EXPECT_LT(ms, 10'000);
    }
}

// A name of 255 bytes, the most a file name may hold, is still a file name.
TEST(HostileCatalogueWindow, FileNamedAtTheLengthLimitIsFetchedAndExtracted)
{
    TTestProfile profile;
    // 251 + 4 = 255 bytes, exactly at the limit.
    const std::string file = std::string(251, 'n') + ".lzh";
    const QString served = profile.root.filePath(QStringLiteral("served"));
    QDir().mkpath(served);
    const std::string archive = ReadBytes(QString(ORVEL_FIXTURES_DIR) + "/lzh/level2.lzh");
    WriteBytes(served + "/" + FromUtf8(file), archive);
    // Piece 3, the number of the catalogue row below, is served from a file with the same long
    // name, so the names agree and the fetch can succeed.
    TLocalSite site({"--genre-rows", "3,0,0,0,0,0,0,0,0,0,0,0", "--big-archive", "3=" + served + "/" + FromUtf8(file)});
    ASSERT_TRUE(site.IsRunning());
    profile.WriteSettings("[Site]\nRankingBaseUrl=" + site.BaseUrl() + "\n");
    TOrvelDatabase catalogue;
    catalogue.Add(Record("   3", file));
    catalogue.SaveToFile(profile.Catalogue().toStdString());
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);

    window->SelectByFileName(file);
    Seam(window).Menus().ForceDownloadCommand->trigger();
    EXPECT_TRUE(WaitForIdle(window));

    EXPECT_EQ(Texts(status), QStringList({"Downloading Muse data file ...",
                                          QStringLiteral("Download %1 success.").arg(FromUtf8(file))}));
    EXPECT_TRUE(ReadBytes(profile.dataDir + "/lzh/" + FromUtf8(file)) == archive);
    // Hidden files are listed too, so a temporary file left beside the archive would fail this.
    EXPECT_EQ(QDir(profile.dataDir + "/lzh").entryList(QDir::Files | QDir::Hidden), QStringList{FromUtf8(file)});
    // The music folder is named after File without ".lzh", which is its first 251 bytes.
    EXPECT_EQ(QDir(profile.dataDir + "/mus/" + FromUtf8(file.substr(0, 251))).entryList(QDir::Files | QDir::Hidden),
              QStringList({"readme.txt", "tune.mml"}));
}

TEST(HostileCatalogueWindow, HostileCatalogueFileLoadsOrIsReported)
{
    const std::string good = Line("", "2", "g2.lzh");

    struct Case {
        const char* name;
        std::string text;
        int rows;      // rows shown after loading (and Restore, after a report); at least this many after a report
        bool reported; // the error report shows "List index (n) out of bounds"
    };
    const Case cases[] = {
        {"eleven fields of 1 MiB", good + BigFieldsLine(), 2, false},
        {"100,000 rows of one File", RowsOfOneFile(100'000), 100'000, false},
        {"1 MiB of commas", good + std::string(MiB, ','), 2, false},
        {"binary garbage", good + Garbage(5), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new profile for each case keeps one case's catalogue and settings out of the next.
        TTestProfile profile;
        profile.WriteSettings();
        profile.WriteCatalogue(c.text);
        QString report;
        // Has to come before StartWindow, because the report on a bad catalogue can appear as soon
        // as the window loads it.
        CloseNextMessageBox(report);
        const auto start = Clock::now();
        auto window = StartWindow();
        if (c.reported)
            QTRY_VERIFY_WITH_TIMEOUT(!report.isEmpty(), 10'000);
        // Triggered in each case, reported or not, so the counts below describe what the window
        // shows after a restore.
        Seam(window).Menus().RestoreDatabaseCommand->trigger();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // In the cases without a report the prepared answer is still waiting; dropping it keeps it
        // from acting on a later box, after report is gone.
        CancelPendingAnswers();
        std::printf("[figures] window with %s: %d rows, %s, %.0f ms\n", c.name,
                    window->Catalogue().DisplayDatabase().Count(), report.isEmpty() ? "no report" : "reported", ms);
        EXPECT_EQ(!report.isEmpty(), c.reported) << report.toStdString();
        if (c.reported) {
            EXPECT_TRUE(report.startsWith("List index (")) << report.toStdString();
            EXPECT_GE(window->Catalogue().DisplayDatabase().Count(), c.rows);
        } else {
            EXPECT_EQ(window->Catalogue().DisplayDatabase().Count(), c.rows);
        }
        // Leaves out the 100,000-row text, which has no g2.lzh. In the others the good row comes
        // first, so it must be found at index 0, even when the rest was garbage.
        if (c.text.starts_with(good)) {
            EXPECT_EQ(window->Catalogue().DisplayDatabase().Find(File, "g2.lzh"), 0);
        }
        EXPECT_LT(ms, 10'000);
    }
}

} // namespace
} // namespace orvel

int main(int argc, char** argv)
{
    // Qt reads this variable while the application object is being built, so it is set first. A
    // value from the environment wins, which lets the tests run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a live application object, so it is made before the tests run and lasts until
    // main returns.
    orvel::TOrvelApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
