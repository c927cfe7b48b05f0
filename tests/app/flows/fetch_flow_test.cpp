#include "app/forms/PlayerForm.h"
#include "app/flows/play_flow.h"
#include "app/forms/catalogue_list.h"
#include "app/forms/file_list_box.h"
#include "base/orvel_error.h"
#include "fetch/forms/DlLzhDlg.h"
#include "update/forms/DlDataDlg.h"

#include "support/core_test_support.h"
#include "support/local_site.h"
#include "support/site_reference.h"
#include "support/window_test_support.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <utility>

using namespace orvel;

namespace {

// The site's Popular genre holds m00003, m00002 and m00001.
const QStringList kSiteRows = {"--genre-rows", "3,0,0,0,0,0,0,0,0,0,0,0"};

// A profile and a running site that know each other. It has to exist before StartWindow, because
// the window takes the site's address, the selected piece and the catalogue from what is written
// here.
struct Setup {
    TTestProfile profile;
    TLocalSite site;
    // The site is started in the initialiser list, so its address is known when the body writes
    // the settings. extraSettings lands after the [PlayerForm] section and so has to open a
    // section of its own, as "[Network]\nStallSeconds=1\n" does.
    explicit Setup(const QStringList& faults = {}, const std::string& extraSettings = {}) : site(kSiteRows + faults)
    {
        // Piece 3 is preselected, so a test can press Enter or double click without choosing a row
        // first.
        profile.WriteSettings("[Site]\nRankingBaseUrl=" + site.BaseUrl() +
                              "\n[PlayerForm]\nSelectedFileName=m00003.lzh\n" + extraSettings);
        // The order matters: m00003.lzh is record 0, which the tests read by that index. The first
        // field, the mark, is empty for all three. The last file name climbs out of its folder,
        // for the test that expects a refusal.
        profile.WriteCatalogue(CatalogueLine("", "three", "Popular", "   3", "m00003.lzh") +
                               CatalogueLine("", "two", "Popular", "   2", "m00002.lzh") +
                               CatalogueLine("", "bad name", "Popular", "   1", "../m00001.lzh"));
    }
    // dataDir has no closing slash here, while the DataDir() of the window's catalogue ends with
    // one.
    QString Lzh(const QString& name = "m00003.lzh") const { return profile.dataDir + "/lzh/" + name; }
    QString Mus(const QString& name = "m00003") const { return profile.dataDir + "/mus/" + name; }
};

// Reads the mark as the catalogue stores it. The row counts records of the database passed in, not
// rows of the list on screen.
QString Field(const TOrvelDatabase& db, int row)
{
    return QString::fromStdString(std::string(db.GetRecord(row).GetField(State)));
}

// Reads the mark as the user sees it, in column 0. The row is looked up in the display database
// because a filter can make it differ from the catalogue's. Seen in these tests: empty for no
// archive, "@" while it is being fetched, "+" once it is there.
QString Mark(const TTestWindow& window, const QString& file)
{
    const int row = window->Catalogue().DisplayDatabase().Find(File, file.toStdString());
    return Seam(window).ListModel()->index(row, 0).data().toString();
}

void DoubleClickSelectedRow(const TTestWindow& window)
{
    // The row comes from the list's own selection, so the click lands on whatever piece the window
    // has selected.
    const QModelIndex index = Seam(window).ListModel()->index(Seam(window).List()->SelectedIndex(), 2);
    // visualRect gives viewport coordinates, so the clicks are sent to the viewport and not to the
    // list itself.
    const QPoint at = Seam(window).List()->visualRect(index).center();
    // A double click follows a first click on the same row.
    QTest::mouseClick(Seam(window).List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Seam(window).List()->viewport(), Qt::LeftButton, {}, at);
}

QStringList FolderFiles(const QString& folder)
{
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    // Folders are left out, and a folder that does not exist gives an empty list just as an empty
    // one does.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A player that adds a line for each start to the file named by its own
// path + ".args": the arguments it was started with, tab-separated, in one
// write.
QString WriteRecordingPlayer(const QString& path)
{
    // "$*" joins the arguments with the first character of IFS, hence the tab set before it. $0 is
    // quoted, so the script also works in a folder whose name has blanks or quotes.
    WriteBytes(path, "#!/bin/sh\nIFS=$(printf '\\t')\nprintf '%s\\n' \"$*\" >> \"$0.args\"\n");
    // setPermissions replaces the whole set, so read and write are named beside the execute right
    // that lets the script be started.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// One start as the recording player writes it.
QString Start(const QStringList& arguments)
{
    // Has to join the way the script does: {"*a", "/x/a.mus"} becomes "*a", a tab and "/x/a.mus".
    // A tab inside an argument looks the same as a separator, on both sides of the comparison.
    return arguments.join('\t');
}

// The starts the player recorded, once there is one.
QStringList RecordedStarts(const QString& player)
{
    // The script appends, so the file holds all starts since the player was written, not just
    // those since the last call.
    const QString file = player + ".args";
    // The macro leaves its function with a bare return on failure, which a function returning a
    // list cannot have, so it sits in a lambda. A timeout is still recorded as a failure, and the
    // reading below goes on. The size is checked as well because the shell creates the file before
    // the line is in it.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file) && QFileInfo(file).size() > 0, 10000); }();
    return QString::fromStdString(ReadBytes(file)).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// it is named after. The class has no fields: a test builds its own profile and window, so no
// state is handed on through the object.
class FetchFlowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and after each row of a data table. An answer still waiting for a
    // dialog would otherwise be given to a dialog of the next test, with references to locals that
    // are gone.
    void cleanup() { CancelPendingAnswers(); }
    void doubleClickFetchesAndExtracts();
    void failedFetchLeavesNothing_data();
    void failedFetchLeavesNothing();
    void forceDownloadReplacesTheArchive();
    void failedForceDownloadKeepsTheArchive();
    void forceExtract();
    void unsafeFileNameIsRefused();
    void play_data();
    void play();
    void playOnlyScores();
    void playThroughWine();
    void museThatEndsAtOnceIsShown_data();
    void museThatEndsAtOnceIsShown();
    void typeAheadFetchesThePieceChosen();
    void rowFoundByTheFilterIsFetched();
    void cancelBeforeTheTaskStartsWins();
    void noFlowStartsInsideAFetch();
    void folderInTheArchivePlaceIsNoArchive();
    void hugeLinesAreShownBounded();
    void fullDiskFailsTheDownloadAndKeepsWhatIsThere_data();
    void fullDiskFailsTheDownloadAndKeepsWhatIsThere();
    void pieceOfAnOldArchiverFetchesExtractsAndPlays();
    void errorsInHandlersAreReportedAndTheWindowGoesOn();
    void aDrippingSiteEndsAndShowsItsBytes();
    void anyFolderNameServesEveryFlow_data();
    void anyFolderNameServesEveryFlow();
};

// The plain success path, followed from the double click to the text shown in the pane.
void FetchFlowTest::doubleClickFetchesAndExtracts()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    auto window = StartWindow();
    QCOMPARE(window->SelectedFileName(), std::string("m00003.lzh"));
    // Attached after the start, so whatever the window says while starting is not counted.
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    QString markWhileDownloading;
    QString message;
    // The mark "@" exists only while the fetch runs, so it has to be read from inside the dialog's
    // answer and kept for the checks below.
    AnswerModal([&](QWidget* dialog) {
        markWhileDownloading = Mark(window, "m00003.lzh");
        message = dialog->windowTitle();
    });

    DoubleClickSelectedRow(window);
    QVERIFY(WaitForIdle(window));

    // Also proves that the dialog opened: without it the title would still be empty.
    QCOMPARE(message, QString("Download - OrvelPlayer"));
    QCOMPARE(markWhileDownloading, QString("@"));
    QCOMPARE(Texts(status), QStringList({"Downloading Muse data file ...", "Download m00003.lzh success."}));
    QCOMPARE(Mark(window, "m00003.lzh"), QString("+"));
    // The catalogue behind the list has to carry the mark as well, not just the row on screen.
    QCOMPARE(Field(window->Catalogue().MasterDatabase(), 0), QString("+"));
    // The site's bytes, as its own generator makes them, and what the lhasa
    // tool extracts from them.
    QTemporaryDir referenceDir;
    // kSiteRows.last() is the list of counts passed to the site, so the reference is built for the
    // same pieces.
    TSiteReference reference(referenceDir.path(), kSiteRows.last());
    QCOMPARE(ReadBytes(s.Lzh()), reference.Archive("m00003.lzh"));
    QCOMPARE(FolderFiles(s.Mus()), QStringList({"m00003.mus", QString::fromUtf8("説明.txt")}));
    for (const auto& [name, bytes] : reference.Files("m00003.lzh"))
        QCOMPARE(ReadBytes(s.Mus() + "/" + name), bytes);
    // The loop above compares whatever the reference holds and would pass on an empty one. This
    // count shows that both files were compared.
    QCOMPARE(reference.Files("m00003.lzh").size(), std::size_t(2));
    // The folder is shown with its first file selected and read.
    QCOMPARE(Seam(window).Files()->Directory(), s.Mus());
    // Sorted by name, m00003.mus comes before the Japanese text file, so the score is the first
    // file.
    QCOMPARE(Seam(window).Files()->FileName(), s.Mus() + "/m00003.mus");
    QVERIFY(Seam(window).Memo()->toPlainText().contains("#title "));

    // The archive is there now: Enter does nothing at all.
    status.clear();
    Seam(window).List()->setFocus();
    QTest::keyClick(Seam(window).List(), Qt::Key_Return);
    QCOMPARE(status.count(), 0);
}

// A fetch has two steps: the ranking page for the piece, which yields the archive's link, and then
// the archive. A fault given for dl=3 hits the first step, one given for m00003.lzh the second.
void FetchFlowTest::failedFetchLeavesNothing_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("answer"); // what the test does while the dialog is open
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("reason"); // how the reason begins; {site}: the site's address
    QTest::addColumn<QString>("settings");
    // The result column is declared as int, and Qt Test insists on the exact type when a row is
    // filled. The enumerator is therefore turned into an int first.
    const int abort = TDownloadLzhDialog::Abort;
    // The address is not known until the site runs, so {site} stands in its place and the test
    // fills it in. The base address ends with a slash, which is why none follows the placeholder.
    const QString ranking = "{site}dlrank/dlranklog.cgi?dl=3";
    // The site answers properly here, but with a link to something else, so the user is told to
    // update the database. A failed transfer brings no such box.
    QTest::newRow("mismatch") << QStringList{"--fault", "dl=3=wronglink"} << "mismatch" << abort
                              << "the archive's link does not match the piece"
                              << "";
    QTest::newRow("no link") << QStringList{"--fault", "dl=3=nolink"} << "mismatch" << abort
                             << "the site's answer holds no archive link"
                             << "";
    QTest::newRow("404 ranking") << QStringList{"--fault", "dl=3=404"} << "" << abort
                                 << "the site answered 404 Not Found for " + ranking << "";
    QTest::newRow("404 archive") << QStringList{"--fault", "m00003.lzh=404"} << "" << abort
                                 << "the site answered 404 Not Found for {site}archives/m00003.lzh"
                                 << "";
    QTest::newRow("archive cut") << QStringList{"--fault", "m00003.lzh=close"} << "" << abort
                                 << "the answer was cut short after "
                                 << "";
    // A ranking answer cut short is a failed transfer, not a mismatch.
    QTest::newRow("ranking cut") << QStringList{"--fault", "dl=3=close"} << "" << abort
                                 << "the answer was cut short after "
                                 << "";
    // The limit is set to one second, so the row ends soon and the reason can name an exact time.
    QTest::newRow("archive stalled") << QStringList{"--fault", "m00003.lzh=stall"} << "" << abort << "no answer for 1 s"
                                     << "[Network]\nStallSeconds=1\n";
    // The stalled body keeps the dialog open until Esc arrives. The result differs from the
    // failures above, but the status line is the same.
    QTest::newRow("cancel") << QStringList{"--fault", "m00003.lzh=stall"} << "cancel" << int(TDownloadLzhDialog::Cancel)
                            << "cancelled"
                            << "";
}

// One body for all the faults: whatever goes wrong, the status line says so and no mark, archive
// or extracted file remains.
void FetchFlowTest::failedFetchLeavesNothing()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, answer);
    QFETCH(int, result);
    QFETCH(QString, reason);
    QFETCH(QString, settings);
    Setup s(faults, settings.toStdString());
    QVERIFY(s.site.IsRunning());
    // Done after the site has started. A row without the placeholder is left as it is.
    reason.replace("{site}", QString::fromStdString(s.site.BaseUrl()));
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    QString mismatch;
    // Any message box is noted and closed, so one that should not come
    // fails the test instead of blocking it.
    CloseNextMessageBox(mismatch); // it opens over the download dialog
    // Esc once the archive's headers have come and its body stalls.
    QTimer cancelWhenAnnounced;
    // WaitForIdle keeps events running, so this polls every 10 ms during the fetch. The progress
    // bar has to be visible as well as the dialog, or Esc could come during the ranking step and
    // test a different moment.
    QObject::connect(&cancelWhenAnnounced, &QTimer::timeout, [&] {
        if (window.downloadLzh->isVisible() && window.downloadLzh->ProgressBar->isVisible()) {
            // Stopped before the key is sent, so that a later tick cannot send a second Esc.
            cancelWhenAnnounced.stop();
            QTest::keyClick(window.downloadLzh.get(), Qt::Key_Escape);
        }
    });
    // In the other rows the timer is never started, and the fetch has to end by itself.
    if (answer == "cancel")
        cancelWhenAnnounced.start(10);

    Seam(window).List()->setFocus();
    QTest::keyClick(Seam(window).List(), Qt::Key_Return);
    QVERIFY(WaitForIdle(window));

    QCOMPARE(window.downloadLzh->result(), result);
    // In rows that expect no box the text has to be empty, so an unexpected message fails the
    // check here.
    QCOMPARE(mismatch,
             answer == "mismatch" ? QString("Database mismatch occurred.\r\nUpdate database, please!") : QString());
    QCOMPARE(Texts(status), QStringList({"Downloading Muse data file ...", "Download m00003.lzh !!! FAILED !!!."}));
    // The failure text stays as it is; the detail beside it says why.
    const QString detail = status.last().at(1).toString();
    // Compared by its beginning, because a reason such as "the answer was cut short after " goes
    // on with an amount that is not fixed.
    QVERIFY2(reason.isEmpty() ? detail.isEmpty() : detail.startsWith(reason), qPrintable(detail));
    QCOMPARE(Mark(window, "m00003.lzh"), QString(""));
    // The part that did arrive must not stay behind either, not even as a hidden file.
    QCOMPARE(FolderFiles(s.profile.dataDir + "/lzh"), QStringList());
    QCOMPARE(FolderFiles(s.Mus()), QStringList());
}

void FetchFlowTest::forceDownloadReplacesTheArchive()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    // A new profile need not have the folder yet, and writing the file would fail without it.
    QDir().mkpath(s.profile.dataDir + "/lzh");
    WriteBytes(s.Lzh(), "an old archive");
    auto window = StartWindow();
    // The mark at start-up comes from the file being there. Its content is no archive at all, and
    // the mark is shown all the same.
    QCOMPARE(Mark(window, "m00003.lzh"), QString("+"));
    Seam(window).Menus().ForceDownloadCommand->trigger();
    QVERIFY(WaitForIdle(window));
    // The old bytes have to be gone. That extraction succeeds below shows that a proper archive
    // took their place.
    QVERIFY(ReadBytes(s.Lzh()) != "an old archive");
    QCOMPARE(FolderFiles(s.Mus()), QStringList({"m00003.mus", QString::fromUtf8("説明.txt")}));
    QCOMPARE(Mark(window, "m00003.lzh"), QString("+"));
}

void FetchFlowTest::failedForceDownloadKeepsTheArchive()
{
    // The archive's transfer is cut off, so the old file has to survive a download that had
    // already begun.
    Setup s({"--fault", "m00003.lzh=close"});
    QVERIFY(s.site.IsRunning());
    QDir().mkpath(s.profile.dataDir + "/lzh");
    WriteBytes(s.Lzh(), "an old archive");
    auto window = StartWindow();
    Seam(window).Menus().ForceDownloadPopupCommand->trigger();
    QVERIFY(WaitForIdle(window));
    // The new bytes may replace the old archive only once they are complete. Writing straight over
    // it would have lost it here.
    QCOMPARE(ReadBytes(s.Lzh()), std::string("an old archive"));
    // The archive is still there, and so is its mark.
    QCOMPARE(Mark(window, "m00003.lzh"), QString("+"));
    // The archive is alone in its folder: nothing of the broken transfer lies beside it.
    QCOMPARE(FolderFiles(s.profile.dataDir + "/lzh"), QStringList({"m00003.lzh"}));
}

// Goes through three states of the archive: none, a good one and a damaged one.
void FetchFlowTest::forceExtract()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    // No archive yet: nothing at all happens.
    Seam(window).Menus().ForceExtractCommand->trigger();
    QVERIFY(WaitForIdle(window));
    QCOMPARE(status.count(), 0);
    QCOMPARE(FolderFiles(s.Mus()), QStringList());

    // An ordinary fetch supplies the good archive for the next step.
    DoubleClickSelectedRow(window);
    QVERIFY(WaitForIdle(window));
    // With the folder gone, the files found afterwards can only come from the forced extraction.
    QDir(s.Mus()).removeRecursively();
    Seam(window).Menus().ForceExtractCommand->trigger();
    QVERIFY(WaitForIdle(window));
    QCOMPARE(FolderFiles(s.Mus()), QStringList({"m00003.mus", QString::fromUtf8("説明.txt")}));
    QCOMPARE(Seam(window).Files()->Directory(), s.Mus());

    // A damaged archive: the failure is named, the folder still shown.
    WriteBytes(s.Lzh(), "not an archive at all");
    status.clear();
    Seam(window).Menus().ForceExtractPopupCommand->trigger();
    QVERIFY(WaitForIdle(window));
    // A single line: a forced extraction does not announce a download, and the site is not asked
    // for a new archive.
    QCOMPARE(Texts(status), QStringList({"Extract m00003.lzh !!! FAILED !!!."}));
    QCOMPARE(Seam(window).Files()->Directory(), s.Mus());
}

void FetchFlowTest::unsafeFileNameIsRefused()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    auto window = StartWindow();
    // Chosen by name, since the preselected piece is m00003.lzh.
    window->SelectByFileName("../m00001.lzh");
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    Seam(window).Menus().ForceDownloadCommand->trigger();
    QVERIFY(WaitForIdle(window));
    // There is no "Downloading" line before it, so the name is refused before a fetch begins.
    QCOMPARE(Texts(status), QStringList({"Download ../m00001.lzh !!! FAILED !!!."}));
    // From the lzh folder, "../m00001.lzh" leads to dataDir itself. A file written under that name
    // would therefore appear in this listing.
    QCOMPARE(FolderFiles(s.profile.dataDir), QStringList());
    QVERIFY(!window.downloadLzh->isVisible());
}

void FetchFlowTest::play_data()
{
    // The option number is a set of bits, and a set bit becomes a switch such as "*a" on the
    // player's command line.
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("how");
    QTest::newRow("none, Enter") << 0 << QStringList() << "enter";
    // 33 is 32 + 1, so two bits are set and two switches are expected.
    QTest::newRow("a and p, double click") << 33 << QStringList({"*a", "*p"}) << "double click";
    // 1023 has the low ten bits set, one for each of the ten switches. 4096 is a bit above them
    // and must add nothing to the command line.
    QTest::newRow("all ten, Ctrl+M") << (1023 | 4096)
                                     << QStringList({"*a", "*e", "*f", "*i", "*m", "*p", "*r", "*s", "*t", "*x"})
                                     << "ctrl+m";
}

// Starts the selected score in three ways, by Enter, double click and Ctrl+M, and checks what
// reaches the player. No site is needed, because the extracted folder is put in place beforehand.
void FetchFlowTest::play()
{
    QFETCH(int, options);
    QFETCH(QStringList, switches);
    QFETCH(QString, how);
    TTestProfile p;
    const QString player = WriteRecordingPlayer(p.root.filePath("muse-player"));
    WriteBytes(p.Ini(), "[orvelplayer]\nDataDir=" + p.dataDir.toStdString() +
                            "\n[Muse]\nMusePath=" + player.toStdString() + "\nMuseOptions=" + std::to_string(options) +
                            "\n[PlayerForm]\nSelectedFileName=a.lzh\n");
    p.WriteCatalogue(CatalogueLine("", "a", "Game", "   1", "a.lzh"));
    // Three scores; the user plays the second by name.
    QDir().mkpath(p.dataDir + "/mus/a");
    // The second name has a blank and a capital extension: it has to count as a score and arrive
    // as one argument. Being in the middle, it cannot be hit by taking the first or the last file.
    for (const char* name : {"0 intro.mus", "a score.MUS", "z end.mus"})
        WriteBytes(p.dataDir + "/mus/a/" + name, "T120");
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);

    TFileListBox* files = Seam(window).Files();
    QCOMPARE(files->count(), 3);
    if (how == "enter") {
        files->setFocus();
        // The first file is selected at the start, so one Down reaches the second.
        QTest::keyClick(files, Qt::Key_Down);
        QTest::keyClick(files, Qt::Key_Return);
    } else if (how == "double click") {
        const QPoint at = files->visualItemRect(files->item(1)).center();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
    } else {
        window->activateWindow();
        // Qt matches window shortcuts against the active window, so the form is made active before
        // Ctrl+M is sent.
        QApplication::setActiveWindow(window.form.get());
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Down);
        QTest::keyClick(files, Qt::Key_M, Qt::ControlModifier);
    }
    QVERIFY(WaitForIdle(window));
    // One entry means one start, also after the click and double click pair. The switches come
    // first and the score last.
    QCOMPARE(RecordedStarts(player), QStringList{Start(switches + QStringList{p.dataDir + "/mus/a/a score.MUS"})});
    QCOMPARE(Texts(status), QStringList({"Playing a score.MUS ..."}));
}

void FetchFlowTest::playOnlyScores()
{
    TTestProfile p;
    const QString player = WriteRecordingPlayer(p.root.filePath("muse-player"));
    WriteBytes(p.Ini(), "[orvelplayer]\nDataDir=" + p.dataDir.toStdString() +
                            "\n[Muse]\nMusePath=" + player.toStdString() + "\n[PlayerForm]\nSelectedFileName=a.lzh\n");
    p.WriteCatalogue(CatalogueLine("", "a", "Game", "   1", "a.lzh"));
    QDir().mkpath(p.dataDir + "/mus/a");
    // By name the two scores come first and the text last, so End selects the text and Up from
    // there selects b.mus.
    for (const char* name : {"a.mus", "b.mus", "readme.txt"})
        WriteBytes(p.dataDir + "/mus/a/" + name, "T120");
    auto window = StartWindow();
    TFileListBox* files = Seam(window).Files();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    // The flow is found by its object name. Its started signal shows whether it ran at all, which
    // a missing status line alone would not.
    QSignalSpy plays(window->findChild<TFlow*>("PlayFlow"), &TFlow::started);

    // The text is selected: Play does nothing, there and then.
    files->setFocus();
    QTest::keyClick(files, Qt::Key_End);
    // Makes sure the text really is selected, or the checks for nothing happening would prove
    // little.
    QCOMPARE(files->FileName(), p.dataDir + "/mus/a/readme.txt");
    Seam(window).Menus().PlayCommand->trigger();
    QCOMPARE(status.count(), 0);
    QCOMPARE(plays.count(), 0);
    QVERIFY(!Seam(window).Busy());

    // The next command plays the score above it, and that alone.
    QTest::keyClick(files, Qt::Key_Up);
    Seam(window).Menus().PlayCommand->trigger();
    QVERIFY(WaitForIdle(window));
    // b.mus and not a.mus: the selected score is played, not the first one in the folder.
    QCOMPARE(RecordedStarts(player), QStringList{Start({p.dataDir + "/mus/a/b.mus"})});
    QCOMPARE(Texts(status), QStringList({"Playing b.mus ..."}));
}

// A Muse that is a Windows program is started through wine. Here a recording script named wine is
// the one that is found.
void FetchFlowTest::playThroughWine()
{
    TTestProfile p;
    const QString bin = p.root.filePath("bin");
    QDir().mkpath(bin);
    const QString wine = WriteRecordingPlayer(bin + "/wine");
    // Kept so that the search path can be put back, as it belongs to the whole process and so to
    // the later tests too.
    const QByteArray path = qgetenv("PATH");
    WriteBytes(p.Ini(), "[orvelplayer]\nDataDir=" + p.dataDir.toStdString() + "\n[Muse]\nMusePath=" +
                            p.museExe.toStdString() + "\nMuseOptions=1\n[PlayerForm]\nSelectedFileName=a.lzh\n");
    p.WriteCatalogue(CatalogueLine("", "a", "Game", "   1", "a.lzh"));
    QDir().mkpath(p.dataDir + "/mus/a");
    WriteBytes(p.dataDir + "/mus/a/0 intro.mus", "T120");
    WriteBytes(p.dataDir + "/mus/a/a.mus", "T120");
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    Seam(window).Files()->setFocus();
    QTest::keyClick(Seam(window).Files(), Qt::Key_Down);

    // The path holds nothing but the script's folder, so no installed Wine can be found. The
    // script manages with this because it names /bin/sh in full and otherwise uses the shell's own
    // printf.
    qputenv("PATH", bin.toUtf8());
    Seam(window).Menus().PlayCommand->trigger();
    QVERIFY(WaitForIdle(window));
    // The score is named as a Windows program sees it, through drive Z: the path /x/a.mus becomes
    // Z:\x\a.mus. The program's own path is passed unchanged.
    QString windowsScore = p.dataDir + "/mus/a/a.mus";
    windowsScore.replace('/', '\\');
    QCOMPARE(RecordedStarts(wine), QStringList{Start({p.museExe, "*a", "Z:" + windowsScore})});

    // Without Wine the status line says why nothing plays.
    QFile::remove(wine);
    // Drops the "Playing" line of the first start, so the comparison below sees the second command
    // alone.
    status.clear();
    Seam(window).Menus().PlayCommand->trigger();
    // The refusal is shown within trigger(), so the path can be restored before the check, which
    // leaves the test if it fails.
    qputenv("PATH", path);
    QCOMPARE(Texts(status), QStringList({"Cannot play a.mus: Muse needs Wine, which is not installed."}));
}

// A row is the body of a shell script that plays the part of Muse, with what the window has to say
// once it has ended.
void FetchFlowTest::museThatEndsAtOnceIsShown_data()
{
    QTest::addColumn<QString>("script");   // the player; empty: a file that cannot be run
    QTest::addColumn<QStringList>("says"); // the status lines after "Playing a.mus ..."
    QTest::addColumn<QString>("box");      // how the error box begins; empty: none
    QTest::newRow("an error line") << "echo 'fixme:midi:x' >&2; echo 'no MIDI device' >&2; exit 1"
                                   << QStringList{"Muse ended with code 1: no MIDI device"} << "";
    QTest::newRow("an exit code") << "exit 7" << QStringList{"Muse ended with code 7"} << "";
    // The script sends the signal to itself, so the process ends without an exit code and has to
    // be told as a crash.
    QTest::newRow("a crash") << "kill -SEGV $$" << QStringList{"Muse crashed"} << "";
    QTest::newRow("plays and ends") << "exit 0" << QStringList{} << "";
    // However long Muse played, an error at its end is told.
    QTest::newRow("a late failure") << "sleep 6; echo 'out of memory'; exit 1"
                                    << QStringList{"Muse ended with code 1: out of memory"} << "";
    // Wine's refusal, when it comes, also after the first seconds (a new
    // prefix takes a while), and on standard output: told at once, once.
    QTest::newRow("a refusal") << "sleep 6; echo 'wine: cannot find L\"C:\\\\muse.exe\"'; sleep 1; exit 53"
                               << QStringList{"Muse did not start: wine: cannot find L\"C:\\muse.exe\""} << "";
    // A chatty Muse: read and dropped, nothing kept but the first lines.
    QTest::newRow("a chatty one") << "head -c 20000000 /dev/zero | tr '\\0' 'x'; exit 0" << QStringList{} << "";
    // The empty script gets no execute right, so the start itself fails. This is the one row that
    // expects an error box in addition to the status line.
    QTest::newRow("not a program") << "" << QStringList{"Muse did not start: "} << "Unable to run \"";
}

void FetchFlowTest::museThatEndsAtOnceIsShown()
{
    QFETCH(QString, script);
    QFETCH(QStringList, says);
    QFETCH(QString, box);
    TTestProfile p;
    const QString player = p.root.filePath("muse-player");
    WriteBytes(player, "#!/bin/sh\n" + script.toStdString() + "\n");
    // Without the execute right the file is there but cannot be started, which the last row relies
    // on.
    if (!script.isEmpty())
        QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteBytes(p.Ini(), "[orvelplayer]\nDataDir=" + p.dataDir.toStdString() +
                            "\n[Muse]\nMusePath=" + player.toStdString() + "\n[PlayerForm]\nSelectedFileName=a.lzh\n");
    p.WriteCatalogue(CatalogueLine("", "a", "Game", "   1", "a.lzh"));
    QDir().mkpath(p.dataDir + "/mus/a");
    WriteBytes(p.dataDir + "/mus/a/a.mus", "T120");
    const QString temp = p.root.filePath("tmp");
    QDir().mkpath(temp);
    // A null value means that the variable was not set, which is different from set but empty. The
    // restoring below needs to know which it was.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    // Points temporary files to an empty folder of this test's own, so that a file made for the
    // player's output would be found there. Set before the window starts, so that it applies from
    // the beginning.
    qputenv("TMPDIR", temp.toUtf8());
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    // Connected before the player starts, so that the end of a very short run is seen.
    QSignalSpy ended(window->findChild<TPlayFlow*>("PlayFlow"), &TPlayFlow::playerEnded);
    QString report;
    CloseNextMessageBox(report);

    Seam(window).Menus().PlayCommand->trigger();
    // The window is idle again as soon as the player has been started. It does not wait for the
    // player to end, so the sleeping rows are still running here.
    QVERIFY(WaitForIdle(window));
    // Until Muse has ended and what it said is told.
    if (!script.isEmpty())
        QVERIFY(ended.wait(20000));
    // What Muse writes goes through a pipe: no file holds it, ever.
    const QStringList files = QDir(temp).entryList(QDir::Files | QDir::Hidden);
    // Put back before the checks start, since a failed one returns from the test at once.
    tmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmpdir);
    QCOMPARE(files, QStringList());

    // value(0) gives an empty string when there is no line at all, so the test fails here instead
    // of reading past the end.
    QCOMPARE(Texts(status).value(0), QString("Playing a.mus ..."));
    const QStringList after = Texts(status).mid(1);
    // The sizes are compared first because the loop uses one index for both lists. It also catches
    // a second line where one was due.
    QCOMPARE(after.size(), says.size());
    for (int i = 0; i < says.size(); ++i)
        QVERIFY2(after[i].startsWith(says[i]), qPrintable(after[i]));
    QVERIFY2(box.isEmpty() ? report.isEmpty() : report.contains(box), qPrintable(report));
}

void FetchFlowTest::typeAheadFetchesThePieceChosen()
{
    // Enter, and Down at once after it: the Down arrives while the fetch of
    // the first row runs.
    Setup s({"--delay-ms", "300"});
    QVERIFY(s.site.IsRunning());
    auto window = StartWindow();
    QCOMPARE(window->SelectedFileName(), std::string("m00003.lzh"));
    // Posted and not sent, so both keys are in the queue before the first is handled. The queue
    // owns the events and deletes them, hence the plain new.
    QCoreApplication::postEvent(Seam(window).List(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, {}));
    QCoreApplication::postEvent(Seam(window).List(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, {}));
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    // WaitForIdle alone would not do, because the fetch begins only when the posted Enter is
    // delivered. Two status lines and a closed dialog show that it has begun and ended.
    QTRY_VERIFY_WITH_TIMEOUT(status.count() >= 2 && !window.downloadLzh->isVisible(), 20000);
    QVERIFY(WaitForIdle(window));

    QCOMPARE(Texts(status), QStringList({"Downloading Muse data file ...", "Download m00003.lzh success."}));
    QCOMPARE(FolderFiles(s.Mus()), QStringList({"m00003.mus", QString::fromUtf8("説明.txt")}));
    // The second key must not have turned into a fetch of the next piece, nor have moved the
    // running one to it.
    QCOMPARE(FolderFiles(s.Mus("m00002")), QStringList());
    QCOMPARE(FolderFiles(s.profile.dataDir + "/lzh"), QStringList({"m00003.lzh"}));
    // The fetched piece is shown, with its row selected.
    QCOMPARE(window->SelectedFileName(), std::string("m00003.lzh"));
    QCOMPARE(Seam(window).Files()->Directory(), s.Mus());
}

// With a filter on, a row of the list is not the record of the same number. Piece 2 is the second
// record but the one match for "two", so a mix-up of the two counts would fetch another piece.
void FetchFlowTest::rowFoundByTheFilterIsFetched()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    auto window = StartWindow();
    QLineEdit* filter = Seam(window).Filter();
    filter->setFocus();
    QTest::keyClicks(filter, "two");
    QTest::keyClick(filter, Qt::Key_Return);
    // Starts as true, so the check below fails if the dialog never opened as well as if the filter
    // stayed usable.
    bool filterEnabled = true;
    AnswerModal([&](QWidget*) { filterEnabled = filter->isEnabled(); });
    QTest::keyClick(Seam(window).List(), Qt::Key_Return);
    QVERIFY(WaitForIdle(window));

    QVERIFY(!filterEnabled);
    QVERIFY(filter->isEnabled());
    QCOMPARE(FolderFiles(s.Mus("m00002")), QStringList({"m00002.mus", QString::fromUtf8("説明.txt")}));
    QCOMPARE(FolderFiles(s.profile.dataDir + "/lzh"), QStringList({"m00002.lzh"}));
    QCOMPARE(Mark(window, "m00002.lzh"), QString("+"));
    // Switching the filter off during the fetch and on again must not lose what was typed.
    QCOMPARE(filter->text(), QString("two"));
    // The fetched piece stays chosen when the filter is cleared.
    filter->clear();
    // With all rows back, the piece sits at another row number, so the selection has to follow the
    // piece and not the row.
    QCOMPARE(window->SelectedFileName(), std::string("m00002.lzh"));
    QCOMPARE(Mark(window, "m00002.lzh"), QString("+"));
}

void FetchFlowTest::cancelBeforeTheTaskStartsWins()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    auto window = StartWindow();
    bool early = false;
    AnswerModal([&](QWidget*) {
        // Read before the click, to record that the task had not begun when Cancel was pressed.
        early = !window.downloadLzh->JobStarted();
        window.downloadLzh->CancelButton->click();
    });
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    DoubleClickSelectedRow(window);
    QVERIFY(WaitForIdle(window));
    // Checks the timing this test depends on: a press after the start would be the ordinary
    // cancel, tested elsewhere.
    QVERIFY(early); // pressed before the task began
    // The result stays Cancel: the task that was due to start must neither run nor overwrite it.
    QCOMPARE(window.downloadLzh->result(), int(TDownloadLzhDialog::Cancel));
    QCOMPARE(Texts(status), QStringList({"Downloading Muse data file ...", "Download m00003.lzh !!! FAILED !!!."}));
    QCOMPARE(FolderFiles(s.profile.dataDir + "/lzh"), QStringList());
    QCOMPARE(Mark(window, "m00003.lzh"), QString(""));
}

// Tries to start the other flows from within a running fetch, at the moment its first status line
// appears.
void FetchFlowTest::noFlowStartsInsideAFetch()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    // Counting the finished signal of both dialogs shows which flows really ran, even if a dialog
    // closed again quickly.
    QSignalSpy updates(window.downloadDatabase.get(), &QDialog::finished);
    QSignalSpy fetches(window.downloadLzh.get(), &QDialog::finished);
    // Registered before the trigger, because the line it waits for is among the first things the
    // fetch does.
    StartEveryFlowWhenStatusShown(window, "Downloading Muse data file ...");
    Seam(window).Menus().DownloadAndExtractPopupCommand->trigger();
    QVERIFY(WaitForIdle(window));
    QCOMPARE(updates.count(), 0);
    // The fetch that was running is the only one: a second start from inside it was turned away.
    QCOMPARE(fetches.count(), 1);
    QCOMPARE(Texts(status), QStringList({"Downloading Muse data file ...", "Download m00003.lzh success."}));
    QCOMPARE(FolderFiles(s.Mus()), QStringList({"m00003.mus", QString::fromUtf8("説明.txt")}));
    QVERIFY(!Seam(window).Busy());
    // Quit waited for the fetch to end.
    QTRY_VERIFY(!window->isVisible());
}

void FetchFlowTest::folderInTheArchivePlaceIsNoArchive()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    // Makes a folder that bears the archive's own name, so a check for mere existence would take
    // it for a download.
    QDir().mkpath(s.Lzh());
    auto window = StartWindow();
    QCOMPARE(Mark(window, "m00003.lzh"), QString(""));
    // Not taken for a downloaded archive: the fetch runs, and saving over the
    // folder fails with the file error.
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    Seam(window).Menus().DownloadAndExtractPopupCommand->trigger();
    QVERIFY(WaitForIdle(window));
    QCOMPARE(status.last().at(0).toString(), QString("Download m00003.lzh !!! FAILED !!!."));
    // The second argument of the signal is the detail. It names the obstacle, while the first
    // keeps the usual failure text.
    QCOMPARE(status.last().at(1).toString(), QString("cannot write m00003.lzh: a folder has that name"));
    QCOMPARE(Mark(window, "m00003.lzh"), QString(""));
    // The folder must not have been removed to make room for the archive.
    QVERIFY(QFileInfo(s.Lzh()).isDir());
    QVERIFY(!Seam(window).Busy());
}

void FetchFlowTest::fullDiskFailsTheDownloadAndKeepsWhatIsThere_data()
{
    QTest::addColumn<bool>("force");
    QTest::newRow("first download") << false;
    QTest::newRow("force download over an archive") << true;
}

// Both rows expect the same status lines. What differs is what was there before and so has to be
// there afterwards.
void FetchFlowTest::fullDiskFailsTheDownloadAndKeepsWhatIsThere()
{
    QFETCH(bool, force);
    Setup s;
    QVERIFY(s.site.IsRunning());
    QDir().mkpath(s.profile.dataDir + "/lzh");
    // A file system of 64 << 10 = 65,536 bytes in place of the lzh folder, which therefore has to
    // exist first. Being declared after s, it is destroyed before the profile it lies in.
    const TSmallFileSystem disk((s.profile.dataDir + "/lzh").toStdString(), 64 << 10);
    QVERIFY2(disk.IsMounted(), disk.Problem().c_str());
    // The old archive goes onto the small disk before it is filled, as there would be no room for
    // it afterwards.
    if (force)
        WriteBytes(s.Lzh(), "an old archive");
    disk.Fill();
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    QString errorReport;
    CloseNextMessageBox(errorReport); // none may come
    (force ? Seam(window).Menus().ForceDownloadCommand : Seam(window).Menus().DownloadAndExtractPopupCommand)
        ->trigger();
    QVERIFY(WaitForIdle(window));

    QCOMPARE(Texts(status), QStringList({"Downloading Muse data file ...", "Download m00003.lzh !!! FAILED !!!."}));
    // A full disk is an ordinary failure told in the status line's detail, so the error box below
    // has to stay away.
    QCOMPARE(status.last().at(1).toString(), QString("cannot write m00003.lzh: disk full"));
    QCOMPARE(errorReport, QString());
    QCOMPARE(Mark(window, "m00003.lzh"), force ? QString("+") : QString(""));
    QCOMPARE(Field(window->Catalogue().MasterDatabase(), 0), force ? QString("+") : QString(""));
    // The filler is what Fill() left. Beside it there may be the old archive, but no half-written
    // new one.
    QCOMPARE(FolderFiles(s.profile.dataDir + "/lzh"),
             force ? QStringList({"filler", "m00003.lzh"}) : QStringList({"filler"}));
    if (force)
        QCOMPARE(ReadBytes(s.Lzh()), std::string("an old archive"));
}

void FetchFlowTest::hugeLinesAreShownBounded()
{
    // The site serves, as piece 3's archive, one text of 512 KiB of "A" on
    // a single line; piece 2's folder holds one line of 2 MiB.
    QTemporaryDir hostile;
    // The folder is put in single quotes because the command passes through a shell.
    const QString generate = QStringLiteral("python3 '%1/make_hostile_archives.py' '%2' '%2'")
                                 .arg(QStringLiteral(ORVEL_TOOLS_DIR), hostile.path());
    // Zero means that the script ran and succeeded. Without its archives the rest would have
    // nothing to serve.
    QCOMPARE(std::system(generate.toUtf8().constData()), 0);
    const QString served = hostile.filePath("m00003.lzh");
    QVERIFY(QFile::rename(hostile.filePath("long_line.lzh"), served));
    Setup s({"--big-archive", "3=" + served});
    QVERIFY(s.site.IsRunning());
    QDir().mkpath(s.Mus("m00002"));
    // 2 << 20 is 2,097,152, the number of bytes that the notice for this line has to name.
    WriteBytes(s.Mus("m00002") + "/line.txt", std::string(2 << 20, 'D'));
    // 512 KiB is 524,288 bytes, of which the pane shows 4,096 and then the notice. The line break
    // is expected after the notice, not before it.
    const QString longLine = QString(4096, 'A') + " [Only the first 4,096 of 524,288 bytes of this line are shown.]\n";
    const QString hugeLine =
        QString(4096, 'D') + " [Only the first 4,096 of 2,097,152 bytes of this line are shown.]\n";
    {
        // The window lives in a block of its own, so it is gone before the loop writes new
        // settings and starts the next one.
        auto window = StartWindow();
        Seam(window).List()->setFocus();
        QTest::keyClick(Seam(window).List(), Qt::Key_Return);
        QVERIFY(WaitForIdle(window));
        QCOMPARE(Seam(window).Files()->FileName(), s.Mus() + "/long.txt");
        QCOMPARE(Seam(window).Memo()->toPlainText(), longLine);
        // Piece 2 was never downloaded: its folder on disk is enough for its text to be shown.
        QTest::keyClick(Seam(window).List(), Qt::Key_Down);
        QCOMPARE(Seam(window).Memo()->toPlainText(), hugeLine);
    }
    // At start-up, the row selected last is shown the same way.
    for (const auto& [selected, text] : {std::pair{"m00003.lzh", longLine}, std::pair{"m00002.lzh", hugeLine}}) {
        // No site address is needed now, because both folders are on disk from the steps above.
        s.profile.WriteSettings("[PlayerForm]\nSelectedFileName=" + std::string(selected) + "\n");
        auto window = StartWindow();
        QCOMPARE(window->SelectedFileName(), std::string(selected));
        QCOMPARE(Seam(window).Memo()->toPlainText(), text);
    }
}

void FetchFlowTest::pieceOfAnOldArchiverFetchesExtractsAndPlays()
{
    // LArc's -lzs-, which only liblhasa decodes.
    Setup s({"--method", "lzs"});
    QVERIFY(s.site.IsRunning());
    const QString player = WriteRecordingPlayer(s.profile.root.filePath("muse-player"));
    // Adds the player to what Setup wrote, and names the site and the selected piece again.
    s.profile.WriteSettings("[Muse]\nMusePath=" + player.toStdString() + "\n[Site]\nRankingBaseUrl=" +
                            s.site.BaseUrl() + "\n[PlayerForm]\nSelectedFileName=m00003.lzh\n");
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    Seam(window).List()->setFocus();
    QTest::keyClick(Seam(window).List(), Qt::Key_Return);
    QVERIFY(WaitForIdle(window));
    QCOMPARE(Texts(status), QStringList({"Downloading Muse data file ...", "Download m00003.lzh success."}));

    // The files are the lhasa tool's from the same archive, byte for byte.
    QTemporaryDir reference;
    // Removed by its bytes too: Qt cannot name the Shift_JIS file to remove it.
    const auto removeReference = qScopeGuard([&] {
        // The guard runs while the test is being left, so errors go into a code instead of an
        // exception. It is declared after the temporary folder and so runs before that folder's
        // own clean-up.
        std::error_code ignored;
        std::filesystem::remove_all(reference.path().toStdString(), ignored);
    });
    QProcess lhasa;
    // The tool extracts into its working directory, which keeps its files apart from those of the
    // window.
    lhasa.setWorkingDirectory(reference.path());
    lhasa.start("lhasa", {"-xqf", s.Lzh()});
    QVERIFY(lhasa.waitForFinished(20000) && lhasa.exitCode() == 0);
    QCOMPARE(FolderFiles(s.Mus()), QStringList({"m00003.mus", QString::fromUtf8("説明.txt")}));
    // Both sides started from the archive the window saved, so a difference would lie in the
    // decoding.
    QCOMPARE(ReadBytes(s.Mus() + "/m00003.mus"), ReadBytes(reference.filePath("m00003.mus")));
    // The tool writes the name's Shift_JIS bytes as they are.
    QCOMPARE(ReadBytes(s.Mus() + QString::fromUtf8("/説明.txt")),
             ReadFile(reference.path().toStdString() + "/\x90\xe0\x96\xbe.txt"));
    QVERIFY(Seam(window).Memo()->toPlainText().contains("#title "));

    // Enter on the score plays it, with another before it by name.
    WriteBytes(s.Mus() + "/0 intro.mus", "T120");
    // Leaving the row and coming back makes the window read the folder again. The score added on
    // disk just before is not in the list until then.
    QTest::keyClick(Seam(window).List(), Qt::Key_Down);
    QTest::keyClick(Seam(window).List(), Qt::Key_Up);
    TFileListBox* files = Seam(window).Files();
    QCOMPARE(files->count(), 3);
    files->setFocus();
    // "0 intro.mus" is now first and selected, so one Down reaches m00003.mus.
    QTest::keyClick(files, Qt::Key_Down);
    QTest::keyClick(files, Qt::Key_Return);
    QVERIFY(WaitForIdle(window));
    QCOMPARE(RecordedStarts(player), QStringList{Start({s.Mus() + "/m00003.mus"})});
}

void FetchFlowTest::errorsInHandlersAreReportedAndTheWindowGoesOn()
{
    // This test runs in a plain QApplication: an error that unwound through
    // Qt's frames would end it. Muse is there but cannot be started.
    TTestProfile p;
    const QString muse = p.root.filePath("muse-player");
    // Written without the execute right, so the file exists but starting it fails.
    WriteBytes(muse, "not a program");
    WriteBytes(p.Ini(), "[orvelplayer]\nDataDir=" + p.dataDir.toStdString() +
                            "\n[Muse]\nMusePath=" + muse.toStdString() + "\n[PlayerForm]\nSelectedFileName=a.lzh\n");
    p.WriteCatalogue(CatalogueLine("", "a", "Game", "   2", "a.lzh") + CatalogueLine("", "b", "Game", "   1", "b.lzh"));
    QDir().mkpath(p.dataDir + "/mus/a");
    WriteBytes(p.dataDir + "/mus/a/a.mus", "T120");
    auto window = StartWindow();
    QStringList reports;
    // One answer for all the reports of this test. Other modal windows are left alone, because the
    // box is recognised by its type and object name.
    const auto answerReports = [&] {
        AnswerModalWhen([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box && box->objectName() == "ErrorReport") {
                // Only the first line is kept, so the checks do not depend on the details below
                // it.
                reports << box->text().section('\n', 0, 0);
                box->button(QMessageBox::Ok)->click();
            }
            // Returning false keeps the answer waiting for the next box, so a single call covers
            // all three reports. It is withdrawn by hand further down.
            return false;
        });
    };
    answerReports();

    // A menu command.
    Seam(window).Menus().PlayCommand->trigger();
    // Waits for the report before looking at it, since the list is empty until the box has been
    // answered.
    QTRY_COMPARE(reports.size(), 1);
    QVERIFY(WaitForIdle(window));
    QVERIFY2(reports[0].startsWith("Unable to run \"\"" + muse + "\""), qPrintable(reports[0]));
    // A double click on the score.
    TFileListBox* files = Seam(window).Files();
    const QPoint at = files->visualItemRect(files->item(0)).center();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(reports.size(), 2);
    QVERIFY(WaitForIdle(window));
    // A selection whose text cannot be read.
    Seam(window).SetPaneText([](const std::string&) -> std::string { throw TOrvelError("Stream read error"); });
    // Down and Up select the first piece afresh, which reads its text through the function that
    // throws. Piece b has no folder, so one report is expected and not two.
    QTest::keyClick(Seam(window).List(), Qt::Key_Down);
    QTest::keyClick(Seam(window).List(), Qt::Key_Up);
    QTRY_COMPARE(reports.size(), 3);
    // The error's text was "Stream read error". The full stop is added by the report.
    QCOMPARE(reports[2], QString("Stream read error."));
    // From here on no report is due, so the standing answer is taken away.
    CancelPendingAnswers();

    // The window goes on: idle, its commands there, the list working.
    QVERIFY(!Seam(window).Busy());
    QVERIFY(Seam(window).Menus().PlayCommand->isEnabled());
    QCOMPARE(window->SelectedFileName(), std::string("a.lzh"));
    // Moving on to the other piece shows that the failed selection did not leave the list stuck.
    QTest::keyClick(Seam(window).List(), Qt::Key_Down);
    QCOMPARE(window->SelectedFileName(), std::string("b.lzh"));
}

void FetchFlowTest::aDrippingSiteEndsAndShowsItsBytes()
{
    // The ranking answer comes a byte every 200 ms: never silent for long,
    // far below 1,024 bytes a second for 2 s.
    Setup s({"--fault", "dl=3=drip", "--drip-ms", "200"}, "[Network]\nLowSpeedSeconds=2\n");
    QVERIFY(s.site.IsRunning());
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    QString shown;
    AnswerModal([&](QWidget*) {
        // 1.2 s after the dialog opens some bytes have come, about 6 at this rate, and the 2 s
        // limit has not struck yet. The locals it refers to are still alive, as the test is
        // waiting for the fetch.
        QTimer::singleShot(1200, [&] {
            if (window.downloadLzh->ProgressBar->isVisible())
                shown = window.downloadLzh->ProgressBar->format();
        });
    });
    Seam(window).Menus().DownloadAndExtractPopupCommand->trigger();
    QVERIFY(WaitForIdle(window));
    // The bytes were there to see while they dripped.
    QVERIFY2(shown.endsWith(" bytes") && shown != "0 bytes", qPrintable(shown));
    QCOMPARE(Texts(status), QStringList({"Downloading Muse data file ...", "Download m00003.lzh !!! FAILED !!!."}));
    const QString reason = status.last().at(1).toString();
    QCOMPARE(reason, QString("the site sent less than 1,024 bytes a second for 2 s"));
}

// Names that would be changed or split wherever a path is put unquoted into a command, a format
// string or a settings file.
void FetchFlowTest::anyFolderNameServesEveryFlow_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("double quotes") << "My \"Music\"";
    QTest::newRow("apostrophe") << "Bob's music";
    // A shell would expand or run parts of this name, so the path has to reach programs as a plain
    // argument.
    QTest::newRow("shell words") << "$HOME $(ls) `id` ;&|";
    // %1 and %2 are also the places that QString::arg fills in, so a path used as a format would
    // come out altered.
    QTest::newRow("percent signs") << "100%1 %2 %%";
    QTest::newRow("Japanese") << "音楽 データ";
    // The backslash is an escape character in many formats, and runs of blanks and tabs are easily
    // trimmed or merged.
    QTest::newRow("backslash, blanks") << "back\\slash  and\ttab";
}

void FetchFlowTest::anyFolderNameServesEveryFlow()
{
    // The folder is chosen in the folder dialog, as the user does; then an
    // update, a fetch with its extraction, a forced extraction, a play and
    // a batch, and the next start finds the folder again.
    QFETCH(QString, name);
    TTestProfile p;
    TLocalSite site(kSiteRows);
    QVERIFY(site.IsRunning());
    QTemporaryDir referenceDir;
    TSiteReference reference(referenceDir.path(), kSiteRows.at(1));
    const QString player = WriteRecordingPlayer(p.root.filePath("muse-player"));
    const std::string settings = "[Muse]\nMusePath=" + player.toStdString() +
                                 "\n[Site]\nCatalogueBaseUrl=" + site.BaseUrl() + "\nRankingBaseUrl=" + site.BaseUrl() +
                                 "\n";
    // No data folder is named in these settings, so the window asks for one when it starts.
    WriteBytes(p.Ini(), settings);
    const QString folder = p.root.path() + "/" + name;
    // Registered before StartWindow, because the folder dialog opens inside that call.
    AnswerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        // The name typed below is relative, so the dialog is first taken to the folder that is to
        // contain it.
        dialog->setDirectory(p.root.path());
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        // Typed as it is, blanks and all.
        field->setText(name);
        QTest::keyClick(field, Qt::Key_Return);
    });
    auto window = StartWindow();
    QVERIFY(!window->StartupCancelled());
    QCOMPARE(window->Catalogue().DataDir(), folder + "/");
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    // Joins text and detail with " / ". A line without a detail therefore ends in " / ", as the
    // expected texts below show.
    const auto last = [&] {
        return status.isEmpty() ? QString() : status.last().at(0).toString() + " / " + status.last().at(1).toString();
    };

    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));
    // The three pieces the site holds are all new, as this profile started without a catalogue of
    // its own.
    QCOMPARE(last(), QString("Update Orvel database success. / 3 new pieces, 0 gone"));
    QCOMPARE(ReadBytes(folder + "/orveldatabase.csv"), ReadBytes(p.Catalogue()));

    // The update has changed the list, so the piece is chosen by name and not by a row number.
    window->SelectByFileName("m00003.lzh");
    Seam(window).List()->setFocus();
    QTest::keyClick(Seam(window).List(), Qt::Key_Return);
    QVERIFY(WaitForIdle(window));
    QCOMPARE(last(), QString("Download m00003.lzh success. / "));
    QCOMPARE(ReadBytes(folder + "/lzh/m00003.lzh"), reference.Archive("m00003.lzh"));
    const auto extracted = [&](const QString& piece) {
        return reference.ExtractedIn(piece + ".lzh", folder + "/mus/" + piece);
    };
    QVERIFY(extracted("m00003"));

    // Extracted again from the archive: what it had made is back.
    QVERIFY(QDir(folder + "/mus/m00003").removeRecursively());
    // A forced extraction that succeeds shows no status line, so the count has to be the same
    // afterwards.
    const int shown = status.count();
    Seam(window).Menus().ForceExtractCommand->trigger();
    QVERIFY(WaitForIdle(window));
    QCOMPARE(status.count(), shown);
    QVERIFY(extracted("m00003"));

    TFileListBox* files = Seam(window).Files();
    QString score;
    // Stops at the first score, since score is no longer empty then. The row is made current first
    // because FileName() follows the selection.
    for (int i = 0; i < files->count() && score.isEmpty(); ++i)
        if (files->item(i)->text().endsWith(".mus", Qt::CaseInsensitive)) {
            files->setCurrentRow(i);
            score = files->FileName();
        }
    // Fails as well when no score was found, because an empty string does not begin with the
    // folder.
    QVERIFY(score.startsWith(folder + "/mus/m00003/"));
    Seam(window).Menus().PlayCommand->trigger();
    QVERIFY(WaitForIdle(window));
    QCOMPARE(RecordedStarts(player), QStringList{Start({score})});

    // The batch asks before it starts, and Return accepts the box's default button.
    AnswerModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    Seam(window).Menus().FetchShownPiecesCommand->trigger();
    // The batch runs in the background, where the window may already be idle, so both conditions
    // have to hold before the result is read.
    QTRY_VERIFY_WITH_TIMEOUT(!Seam(window).Runner().Background() && !Seam(window).Busy(), 30000);
    // Two and not three, because the archive of piece 3 is already there from the fetch above.
    QCOMPARE(last(), QString("Fetched 2 of 2 pieces / "));
    QVERIFY(extracted("m00002"));
    QVERIFY(extracted("m00001"));

    // The first window is ended before the second starts, so the second finds the folder through
    // what was saved.
    ShutDown(window);
    auto again = StartWindow(); // no dialog may open: nothing answers one
    QCOMPARE(again->Catalogue().DataDir(), folder + "/");
    // The catalogue fetched by the update is read from the chosen folder again: three pieces with
    // no new update.
    QCOMPARE(again->Catalogue().MasterDatabase().Count(), 3);
}

// The class is declared in a .cpp, so its generated meta-object code has to be included below.
// Without it the build would fail to link.
QTEST_MAIN(FetchFlowTest)
#include "fetch_flow_test.moc"
