/*
 * Drives the player's main window through Qt Test, from the first start and stored settings to
 * sorting, the file pane, menus and shut-down. Typically a test makes a TTestProfile, puts
 * settings, a catalogue and files into it, and then calls StartWindow, so what the start-up must
 * see has to be written before that call. A modal dialog blocks the step that opens it, so its
 * answer is registered beforehand and given while the dialog is up. Seam reaches the widgets
 * inside the form, and what shut-down stores is checked by calling FormDestroy and reading the ini
 * file. The tests share one application object and one process, so a test that changes the
 * environment, the current folder or the network limits undoes that itself.
 */
#include "app/forms/PlayerForm.h"
#include "support/window_test_support.h"
#include "app/forms/VerDlg.h"
#include "app/forms/catalogue_list.h"
#include "ui/data_dir_dialog.h"
#include "ui/error_report.h"
#include "ui/stored_position.h"
#include "app/forms/file_list_box.h"
#include "base/atomic_file.h"
#include "base/ini_file.h"
#include "net/transfer.h"
#include "catalogue/forms/SearchDlg.h"
#include "base/orvel_error.h"
#include "fetch/forms/DlLzhDlg.h"
#include "update/forms/DlDataDlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QScreen>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QStatusBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <memory>

using namespace orvel;

namespace {

// Five pieces in catalogue order.
std::string FivePieces()
{
    // The number falls from 5 to 1, so rows 0 to 4 are d, a, c, b and e. Title, genre and file
    // name give other orders, so a sort can be told from the stored order. The lower-case alpha
    // tells a byte-wise sort, where it comes after Echo, from one that ignores case, where it
    // would come first.
    return CatalogueLine("", "Delta", "Game", "   5", "d.lzh") + CatalogueLine("", "alpha", "Folk", "   4", "a.lzh") +
           CatalogueLine("", "Charlie & Co", "Game", "   3", "c.lzh") +
           CatalogueLine("", "Bravo", "Anime", "   2", "b.lzh") + CatalogueLine("", "Echo", "Folk", "   1", "e.lzh");
}

// The object name is the one Qt gives the name field of its own file dialog, so this works with
// Qt's widget dialog and not with a native one. The result is null if the dialog has no such
// field, and the callers use it unchecked.
QLineEdit* NameField(QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Finds the button by its role in the button box, so its caption may differ from "Open". The
// dialog must have a child named buttonBox, because the result of the lookup is used directly.
QPushButton* ChooseButton(QWidget* dialog)
{
    return dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
}

// Names folder in the data-directory dialog and presses Enter there.
void ChooseFolder(QWidget* modal, const QString& folder)
{
    // The path is split so that the dialog stands in the parent and the last part is typed: for
    // /x/data it shows /x and the field holds data. A failing check here returns from this helper
    // only, and the handler that called it goes on.
    auto* dialog = qobject_cast<TDataDirDialog*>(modal);
    QVERIFY(dialog);
    dialog->setDirectory(QFileInfo(folder).path());
    NameField(dialog)->setText(QFileInfo(folder).fileName());
    QTest::keyClick(NameField(dialog), Qt::Key_Return);
    // Enter must have accepted the dialog. It is hidden by now, but the call that opened it has
    // not returned yet, so its chosen folder can still be read.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->ChosenFolder(), folder);
}

// Takes the row under a point just inside the top left corner of the viewport, so it follows the
// scroll position. With no row there the index is invalid and the result is -1.
int FirstVisibleRow(const TOrvelPlayerForm& form)
{
    return Seam(form).List()->indexAt(QPoint(1, 1)).row();
}

QString StatusText(const TOrvelPlayerForm& form)
{
    return form.findChild<QLabel*>(QStringLiteral("StatusText"))->text();
}

} // namespace

// Qt Test runs the private slots in the order declared here, not in the order of the definitions
// below. A slot whose name ends in _data fills the table for the slot of the same name, which then
// runs once for each row. A failed QVERIFY or QCOMPARE returns from its function at once, so
// clean-up that later tests depend on has to come before the checks or be done by a destructor.
class PlayerFormTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, also when the test
    // failed. An answer whose dialog did not open would otherwise wait on and could be given to a
    // dialog of a later test.
    void cleanup() { CancelPendingAnswers(); }
    void firstRunAsksForTheDataDirectory();
    void dataDirectoryIsProposedInTheMusicFolder_data();
    void dataDirectoryIsProposedInTheMusicFolder();
    void cancelledFirstRunEndsWithoutADataDirectory();
    void missingDataDirectoryIsNamed_data();
    void missingDataDirectoryIsNamed();
    void museFoundInItsUsualPlaceNeedsNoDialog_data();
    void museFoundInItsUsualPlaceNeedsNoDialog();
    void settingsRoundTrip();
    void unusableNetworkSettingsAreReportedOnceAndKept();
    void paneIsNeverRestoredShut_data();
    void paneIsNeverRestoredShut();
    void positionOutOfReachIsBroughtBack_data();
    void positionOutOfReachIsBroughtBack();
    void minimizedWindowKeepsItsStoredState();
    void museOptions_data();
    void museOptions();
    void marksAreCorrectedAtStartup();
    void leftoversOfKilledSavesAreRemovedAtStartup();
    void storedRowIsSelected_data();
    void storedRowIsSelected();
    void browsingMakesNoFolders();
    void headerClickSorts();
    void headerClickWithoutSelectionChangesNothing();
    void setRecordStatusMarksBothCatalogues();
    void listPaintsCellsAsTheyAre();
    void filePaneListsAndShowsTexts();
    void filePaneReadsAgainOnlyWhenAsked();
    void statusLineClearsTenSecondsAfterTheLastText();
    void lastFailureStaysAtHandAndLongReasonsFit();
    void searchIsDisabledAndCtrlSDoesNothing();
    void shortcutsRunTheirCommandOnce();
    void everyMenuItemHasAnAccessKey();
    void keysOpenTheMenus_data();
    void keysOpenTheMenus();
    void versionCommandShowsTheVersion();
    void malformedCatalogueIsReportedAndRestoreShowsTheRest();
    void errorReportText();
    void errorInAHandlerReachesTheReport();
    void listSelectsAsAListBox_data();
    void listSelectsAsAListBox();
    void unreadableSettingsAreReportedAndKept();
    void positionsNeverShownAreWrittenAsRead();
    void sizesAsLaidOut();
};

// Nothing is written to the profile before the start, so the window finds neither a data directory
// nor Muse and has to ask for both, in that order.
void PlayerFormTest::firstRunAsksForTheDataDirectory()
{
    TTestProfile p;
    QStringList titles;
    std::string keptAtOnce;
    // Each dialog says what it asks for and what Cancel does.
    QStringList explained;
    // Gives an empty string when the label is missing or hidden, so a text that the user could not
    // see fails the checks on its wording further down.
    const auto explanation = [](QWidget* dialog) {
        const auto* label = dialog->findChild<QLabel*>(QStringLiteral("Explanation"));
        return label && label->isVisible() ? label->text() : QString();
    };
    // The answers are nested because the dialogs come one after the other: the inner handler is
    // registered while the first dialog is still open and so meets the second one. Everything is
    // captured by reference, which is sound because StartWindow returns only after the dialogs are
    // answered.
    AnswerModal([&](QWidget* modal) {
        titles << modal->windowTitle();
        explained << explanation(modal);
        ChooseFolder(modal, p.dataDir);
        // Then Muse is looked for; the user cancels, and start-up goes on.
        AnswerModal([&](QWidget* next) {
            titles << next->windowTitle();
            explained << explanation(next);
            // The folder chosen is kept at once, before any shut-down.
            keptAtOnce = TIniFile(p.Ini().toStdString()).ReadString("orvelplayer", "DataDir", "");
            static_cast<QDialog*>(next)->reject();
        });
    });
    auto form = StartWindow();
    // This value was read while the second dialog was open, long before FormDestroy, so it shows
    // that the folder does not wait for shut-down to be stored. It is stored with a final "/"
    // although the folder was chosen without one.
    QCOMPARE(keptAtOnce, p.dataDir.toStdString() + "/");
    // Cancelling the question about Muse does not cancel the start, unlike cancelling the one
    // about the data directory.
    QVERIFY(!form->StartupCancelled());
    QCOMPARE(titles, QStringList({"Select Muse Data Directory", "Select Muse Executable"}));
    QCOMPARE(explained.size(), 2);
    QVERIFY2(explained[0].contains("archives it downloads") && explained[0].contains("Cancel ends OrvelPlayer"),
             qPrintable(explained[0]));
    QVERIFY2(explained[1].contains("Muse (muse.exe) plays the pieces") &&
                 explained[1].contains("asks for it again when you first play"),
             qPrintable(explained[1]));
    // The empty list says how to fill it.
    QCOMPARE(Seam(form).List()->EmptyText(),
             QString("The catalogue is empty. Fill it with Data > Update Orvel database ... (Ctrl+U)."));
    QCOMPARE(form->Catalogue().DataDir(), p.dataDir + "/");
    // Choosing the data directory also makes its two subfolders: lzh, where the archives lie, and
    // mus, which holds a folder for each unpacked piece.
    QVERIFY(QFileInfo(p.dataDir + "/lzh").isDir());
    QVERIFY(QFileInfo(p.dataDir + "/mus").isDir());
    QCOMPARE(form->pos(), QPoint(0, 0));
    QCOMPARE(form->size(), QSize(800, 600));
    QCOMPARE(form->Catalogue().DisplayDatabase().Count(), 0);
    QCOMPARE(Seam(form).Files()->Directory(), QString());
    QCOMPARE(QString::fromStdString(IniFileName()), p.Ini());

    form->FormDestroy();
    const TIniFile ini(p.Ini().toStdString());
    QCOMPARE(ini.ReadString("orvelplayer", "DataDir", ""), p.dataDir.toStdString() + "/");
    // No width was stored, so the title column has its default of 200, and shut-down writes that
    // default out. The 0 given here is what a missing key would yield, so the check also proves
    // that the key is there.
    QCOMPARE(ini.ReadInteger("PlayerForm", "HeaderWidth2", 0), 200);
}

void PlayerFormTest::dataDirectoryIsProposedInTheMusicFolder_data()
{
    QTest::addColumn<bool>("musicFolder");
    QTest::newRow("music folder") << true;
    QTest::newRow("none: home") << false;
}

// The proposal depends on the home folder, so HOME is pointed at a folder of the profile. With a
// Music folder in it the dialog starts there, without one it starts in the home folder, and in
// both cases the name OrvelPlayer is proposed.
void PlayerFormTest::dataDirectoryIsProposedInTheMusicFolder()
{
    QFETCH(bool, musicFolder);
    TTestProfile p;
    const QByteArray home = qgetenv("HOME");
    const QString user = p.root.filePath("home");
    qputenv("HOME", user.toUtf8());
    QDir().mkpath(user);
    if (musicFolder)
        QDir().mkpath(user + "/Music");
    const QString start = musicFolder ? user + "/Music" : user;
    QString shown;
    QString proposed;
    // These three start with the opposite of what is expected, so the test fails if the handler
    // does not run at all.
    bool chooseWithName = false;
    bool chooseWithout = true;
    bool stayedOpen = false;
    AnswerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        shown = dialog->directory().absolutePath();
        proposed = NameField(dialog)->text();
        chooseWithName = ChooseButton(dialog)->isEnabled();
        // Emptied, the field names nothing: Choose is off and Enter does
        // not take the folder shown.
        NameField(dialog)->clear();
        chooseWithout = ChooseButton(dialog)->isEnabled();
        // Enter is pressed with the field empty. The dialog has to ignore it, since taking it
        // would make the home or music folder itself the data directory.
        QTest::keyClick(NameField(dialog), Qt::Key_Return);
        stayedOpen = dialog->isVisible();
        // The proposed folder, made when chosen.
        NameField(dialog)->setText("OrvelPlayer");
        QTest::mouseClick(ChooseButton(dialog), Qt::LeftButton);
        // Accepting the folder leads on to the question about Muse, which opens only after this
        // handler has returned, so its answer is registered as the last step.
        AnswerModal([](QWidget* muse) { static_cast<QDialog*>(muse)->reject(); });
    });
    auto form = StartWindow();
    // HOME is put back before the first check, because a failing check leaves the function and
    // later tests would run with the changed value.
    qputenv("HOME", home);
    QCOMPARE(shown, start);
    QCOMPARE(proposed, QString("OrvelPlayer"));
    QVERIFY(chooseWithName);
    QVERIFY(!chooseWithout);
    QVERIFY(stayedOpen);
    QCOMPARE(form->Catalogue().DataDir(), start + "/OrvelPlayer/");
    QVERIFY(QFileInfo(start + "/OrvelPlayer/lzh").isDir());
}

void PlayerFormTest::cancelledFirstRunEndsWithoutADataDirectory()
{
    // A data directory on a drive that is not there now, a sort, a window.
    TTestProfile p;
    // The folder "gone" is not made, so the start has to ask. The extra blank lines, the sort keys
    // and the width that is no number are there to show that shut-down keeps the text byte for
    // byte and does not parse it and write it anew.
    const std::string settings = "[orvelplayer]\nDataDir=" + p.dataDir.toStdString() +
                                 "/gone\n\n\n[PlayerForm]\nSortColumn=3\nSortOrder=2\nLeft=40\nWidth=abc\n";
    WriteBytes(p.Ini(), settings);
    AnswerModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    TTestWindow window = StartWindow();
    QVERIFY(window->StartupCancelled());
    // A cancelled start must not leave its timer running, or the work that was put off until after
    // the start would still be done.
    QVERIFY(!Seam(window).StartTimer()->isActive());
    ShutDown(window);
    // The shut-down as the program runs it: the main window's part writes
    // nothing (the stored folder stays for the day the drive is back), and
    // each dialog with a stored position writes it.
    QCOMPARE(QString::fromStdString(ReadBytes(p.Ini())),
             QString::fromStdString(settings + "\n\n[DownloadDatabaseDialog]\nLeft=0\nTop=0\n"
                                               "\n\n[DownloadLzhDialog]\nLeft=0\nTop=0\n"
                                               "\n\n[SearchDialog]\nLeft=0\nTop=0\n"
                                               "\n\n[SiteDialog]\nLeft=0\nTop=0\n"));

    // So the next start asks again.
    bool asked = false;
    AnswerModal([&](QWidget* modal) {
        asked = true;
        static_cast<QDialog*>(modal)->reject();
    });
    // The form is built directly here so that the result of FormCreate can be seen: false means
    // that the start was cancelled.
    auto again = std::make_unique<TOrvelPlayerForm>();
    QVERIFY(!again->FormCreate());
    QVERIFY(asked);
    QVERIFY(again->StartupCancelled());
}

void PlayerFormTest::missingDataDirectoryIsNamed_data()
{
    // Under the profile's root: what is there, the stored folder, where the
    // dialog opens and the name it proposes.
    QTest::addColumn<QString>("there");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("why");
    // The parent media/disk exists, so the dialog can open there and propose the last part of the
    // path, quotes and spaces included. In the next row the parent is missing as well, so the
    // dialog falls back to media, the nearest folder that exists, and proposes no name.
    QTest::newRow("removed") << "media/disk"
                             << "media/disk/Music 'n' \"more\""
                             << "media/disk"
                             << "Music 'n' \"more\""
                             << "is not there (a disk that is not mounted?)";
    // Enter must not make the folder on the disk that holds the mount point.
    QTest::newRow("disk not mounted") << "media"
                                      << "media/disk/音楽/Orvel"
                                      << "media"
                                      << ""
                                      << "is not there (a disk that is not mounted?)";
    // The parent is there, but the name is taken by a file. The dialog opens in the parent with an
    // empty field, since the stored name could not be made into a folder, and the reason given is
    // a different one.
    QTest::newRow("a file in its place") << "media/disk"
                                         << "media/disk/Orvel"
                                         << "media/disk"
                                         << ""
                                         << "is not a folder";
}

void PlayerFormTest::missingDataDirectoryIsNamed()
{
    QFETCH(QString, there);
    QFETCH(QString, stored);
    QFETCH(QString, opens);
    QFETCH(QString, proposed);
    QFETCH(QString, why);
    TTestProfile p;
    const QString root = p.root.path() + "/";
    QVERIFY(QDir().mkpath(root + there));
    // Only this row needs something at the stored path itself, so it is picked by its tag.
    // Renaming the row without changing this line would leave no file there, and the row would
    // then test a missing folder.
    if (QTest::currentDataTag() == QByteArray("a file in its place"))
        WriteBytes(root + stored, "not a folder");
    // The folder is stored with a final "/", while the message expected below names it without
    // one.
    const std::string settings = "[orvelplayer]\nDataDir=" + (root + stored).toStdString() + "/\n";
    WriteBytes(p.Ini(), settings);
    QString explained;
    QString shown;
    QString named;
    AnswerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        explained = dialog->findChild<QLabel*>("Explanation")->text();
        shown = dialog->directory().absolutePath();
        named = NameField(dialog)->text();
        dialog->reject();
    });
    TTestWindow window = StartWindow();
    QVERIFY(window->StartupCancelled());
    const QString expected = "The data directory " + root + stored + " " + why + ".";
    // The sentence is compared from its start, with path and reason in full, while the rest of the
    // explanation is only searched for one phrase and may be reworded around it.
    QVERIFY2(explained.startsWith(expected), qPrintable(explained));
    QVERIFY2(explained.contains("keeps the data directory for its next start"), qPrintable(explained));
    QCOMPARE(shown, root + opens);
    QCOMPARE(named, proposed);
    // Cancel keeps the stored folder as it was written.
    ShutDown(window);
    // The old text must still stand unchanged at the beginning. What follows it is a blank line
    // and the first section that shut-down appended for a dialog's position.
    QVERIFY(QString::fromStdString(ReadBytes(p.Ini())).startsWith(QString::fromStdString(settings) + "\n\n["));
    // Neither opening the dialog nor cancelling it may make the stored folder, which would then
    // lie on the disk holding the mount point and hide the real one's absence.
    QVERIFY(!QFileInfo::exists(root + "media/disk/音楽"));
}

void PlayerFormTest::museFoundInItsUsualPlaceNeedsNoDialog_data()
{
    QTest::addColumn<QStringList>("installed"); // the folders under drive_c holding Muse
    QTest::addColumn<QString>("found");
    QTest::newRow("32-bit prefix") << QStringList{"Program Files"} << "Program Files";
    // A 32-bit installer in a 64-bit prefix.
    QTest::newRow("64-bit prefix") << QStringList{"Program Files (x86)"} << "Program Files (x86)";
    // With Muse in both places Program Files is taken, so it has to be tried before Program Files
    // (x86).
    QTest::newRow("both") << QStringList{"Program Files", "Program Files (x86)"} << "Program Files";
}

void PlayerFormTest::museFoundInItsUsualPlaceNeedsNoDialog()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, found);
    TTestProfile p;
    const QString prefix = p.root.filePath("wine");
    // The prefix is read from the environment, so it must be set before the window starts. It is
    // removed again right after the start, ahead of the checks, to keep it from reaching later
    // tests.
    qputenv("WINEPREFIX", prefix.toUtf8());
    for (const QString& folder : installed) {
        QDir().mkpath(prefix + "/drive_c/" + folder + "/Muse");
        WriteBytes(prefix + "/drive_c/" + folder + "/Muse/muse.exe", "stub");
    }
    // The data directory is stored, which leaves Muse as the only thing to look for. MusePath is
    // left out on purpose, because a stored path would make the search needless.
    WriteBytes(p.Ini(), "[orvelplayer]\nDataDir=" + p.dataDir.toStdString() + "\n");
    auto form = StartWindow(); // no dialog may open: nothing answers one
    qunsetenv("WINEPREFIX");
    QCOMPARE(form->MusePath(), prefix + "/drive_c/" + found + "/Muse/muse.exe");
    form->FormDestroy();
    // The path that was found is written at shut-down as if the user had chosen it.
    QCOMPARE(TIniFile(p.Ini().toStdString()).ReadString("Muse", "MusePath", ""), form->MusePath().toStdString());
}

void PlayerFormTest::paneIsNeverRestoredShut_data()
{
    // The side that must be open again: 0 the first, 1 the second; -1 none,
    // the first is as stored.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("reopened");
    QTest::newRow("dragged shut") << 0 << 0;
    QTest::newRow("negative") << -20 << 0;
    QTest::newRow("a sliver") << 3 << 0;
    QTest::newRow("usable") << 150 << -1;
    // A position of 5000 is far beyond the width of 700 and the height of 500, so it would leave
    // nothing for the second side. That is why the second side is the one to be opened here.
    QTest::newRow("the other side shut") << 5000 << 1;
}

void PlayerFormTest::paneIsNeverRestoredShut()
{
    QFETCH(int, stored);
    QFETCH(int, reopened);
    TTestProfile p;
    // The same position goes to both splitters: one call of arg replaces both places marked %1, so
    // a row with 3 writes VerticalPosition=3 and HorizontalPosition=3.
    p.WriteSettings(QString("[PlayerForm]\nWidth=700\nHeight=500\nVerticalPosition=%1\nHorizontalPosition=%1\n")
                        .arg(stored)
                        .toStdString());
    auto form = StartWindow();
    for (const char* name : {"VerticalPairSplitter", "HorizontalPairSplitter"}) {
        const QList<int> sizes = form->findChild<QSplitter*>(name)->sizes();
        const QString shown = QString("%1: %2, %3").arg(name).arg(sizes.value(0)).arg(sizes.value(1));
        // Both sides need at least 60 pixels. A side that had to be reopened gets between 60 and
        // 100, so a stored 3 yields a first side in that range, while a usable 150 must come back
        // as exactly 150.
        QVERIFY2(sizes.value(0) >= 60 && sizes.value(1) >= 60, qPrintable(shown));
        // Open, and no wider than a side must be to be used.
        if (reopened >= 0)
            QVERIFY2(sizes.value(reopened) <= 100, qPrintable(shown));
        else
            QCOMPARE(sizes.value(0), stored);
    }
    // Written back as the window has it.
    const int shown = form->findChild<QSplitter*>("HorizontalPairSplitter")->sizes().value(0);
    form->FormDestroy();
    const TIniFile ini(p.Ini().toStdString());
    QCOMPARE(ini.ReadInteger("PlayerForm", "HorizontalPosition", 0), shown);
}

void PlayerFormTest::positionOutOfReachIsBroughtBack_data()
{
    // The screen is 800 by 800, the window 700 by 500, the Site dialog 440
    // by 216: both are placed where a corner of their title bar shows.
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("window");
    QTest::addColumn<QPoint>("dialog");
    QTest::newRow("far off") << QPoint(3000, 2000) << QPoint(0, 0) << QPoint(0, 0);
    // The window is 700 wide, so at -600 its last 100 pixels are still on the screen and it stays.
    // The dialog is 440 wide and would end at -160, wholly outside, so the same stored position
    // brings it back to the corner.
    QTest::newRow("left of the screen") << QPoint(-600, 50) << QPoint(-600, 50) << QPoint(0, 0);
    // At 780 only 20 of the screen's 800 pixels are left for the title bar, which is too little to
    // take hold of. In the next row only 10 pixels of height remain, but the title bar is at the
    // top of the window and shows along nearly its whole width, so the position is kept.
    QTest::newRow("a sliver at the right") << QPoint(780, 10) << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("a corner at the bottom") << QPoint(10, 790) << QPoint(10, 790) << QPoint(10, 790);
    // Only 30 pixels are cut off, but they are the top ones with the title bar, so the window
    // could not be dragged back by it.
    QTest::newRow("above the screen") << QPoint(100, -30) << QPoint(0, 0) << QPoint(0, 0);
}

void PlayerFormTest::positionOutOfReachIsBroughtBack()
{
    QFETCH(QPoint, stored);
    QFETCH(QPoint, window);
    QFETCH(QPoint, dialog);
    TTestProfile p;
    const std::string position = "Left=" + std::to_string(stored.x()) + "\nTop=" + std::to_string(stored.y()) + "\n";
    p.WriteSettings("[PlayerForm]\nWidth=700\nHeight=500\n" + position + "[SiteDialog]\n" + position);
    auto form = StartWindow();
    // The expected positions are worked out for this screen, so a platform set up with another
    // size fails here with a clear message and not in the comparisons below.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    QCOMPARE(form->pos(), window);
    QPoint site;
    // The position has to be read while the dialog is open. The handler is registered first
    // because trigger opens the dialog modally and returns only when it is closed.
    WhenModal([&](QDialog& shown) { site = shown.pos(); });
    Seam(form).Menus().SiteCommand->trigger();
    QCOMPARE(site, dialog);
}

void PlayerFormTest::settingsRoundTrip()
{
    TTestProfile p;
    // A data directory without the final separator and a width that is not
    // a number.
    p.WriteSettings("[PlayerForm]\nLeft=40\nTop=30\nWidth=700\nHeight=500\nHeaderWidth3=abc\nHeaderWidth2=333\n"
                    "HeaderWidth9=20000\nVerticalPosition=150\nHorizontalPosition=-20\n[Other]\nKeep=me\n");
    auto form = StartWindow();
    QCOMPARE(form->Catalogue().DataDir(), p.dataDir + "/");
    // The three widths show the three cases: abc is no number and gives the default of 75, 333 is
    // taken as it is, and 20000 is cut down to the upper limit of 10000.
    QCOMPARE(Seam(form).List()->header()->sectionSize(3), 75);
    QCOMPARE(Seam(form).List()->header()->sectionSize(2), 333);
    QCOMPARE(Seam(form).List()->header()->sectionSize(9), 10000);
    QCOMPARE(form->size(), QSize(700, 500));
    QCOMPARE(form->findChild<QSplitter*>("VerticalPairSplitter")->sizes().value(0), 150);
    // A side is never restored shut.
    QVERIFY(form->findChild<QSplitter*>("HorizontalPairSplitter")->sizes().value(0) >= 60);

    // Changes made after the start must be what is stored, so one column and one splitter are
    // moved away from the values that were read.
    Seam(form).List()->header()->resizeSection(4, 123);
    form->findChild<QSplitter*>("VerticalPairSplitter")->setSizes({180, 200});
    form->FormDestroy();
    const TIniFile ini(p.Ini().toStdString());
    // Written back as the window has them: the folder with its final "/",
    // the width that was no number as the default it gave.
    QCOMPARE(ini.ReadString("orvelplayer", "DataDir", ""), p.dataDir.toStdString() + "/");
    QCOMPARE(ini.ReadString("PlayerForm", "HeaderWidth3", ""), std::string("75"));
    QCOMPARE(ini.ReadInteger("PlayerForm", "HeaderWidth4", 0), 123);
    QCOMPARE(ini.ReadInteger("PlayerForm", "HeaderWidth9", 0), 10000);
    QCOMPARE(ini.ReadInteger("PlayerForm", "Width", 0), 700);
    QCOMPARE(ini.ReadInteger("PlayerForm", "Height", 0), 500);
    QCOMPARE(ini.ReadInteger("PlayerForm", "VerticalPosition", 0), 180);
    // The default given is -1, so that a missing key cannot pass for the stored 0 of a normal
    // window.
    QCOMPARE(ini.ReadInteger("PlayerForm", "WindowState", -1), 0);
    QCOMPARE(ini.ReadString("Muse", "MusePath", ""), p.museExe.toStdString());
    // A section that the player does not use has to survive the rewriting of the file.
    QCOMPARE(ini.ReadString("Other", "Keep", ""), std::string("me"));
}

void PlayerFormTest::unusableNetworkSettingsAreReportedOnceAndKept()
{
    TTestProfile p;
    p.WriteSettings("[Network]\nStallSeconds=99999999999\nLowSpeedSeconds=0\n");
    QString report;
    // The handler is registered before the start, but the report may come only once the event loop
    // runs, which is why the next check polls for it.
    CloseNextMessageBox(report);
    auto form = StartWindow();
    QTRY_VERIFY(!report.isEmpty());
    // Both bad values are reported in one message. 99999999999 lies above the upper bound of
    // 86,400 and is also too large for a 32-bit integer, and 0 lies below the lower bound of 1, so
    // the defaults of 30 and 60 apply.
    QCOMPARE(report, QString("The setting StallSeconds=99999999999 in orvelplayer.ini is not usable: it must be a "
                             "number of seconds from 1 to 86,400; 30 is used.\n\n"
                             "The setting LowSpeedSeconds=0 in orvelplayer.ini is not usable: it must be a number of "
                             "seconds from 1 to 86,400; 60 is used."));
    QCOMPARE(NetworkLimits().stallSeconds, 30);
    QCOMPARE(NetworkLimits().lowSpeedSeconds, 60);
    form->FormDestroy();
    const TIniFile ini(p.Ini().toStdString());
    // The defaults are used for this run only. The user's own text stays in the file, so it is
    // there to be corrected.
    QCOMPARE(ini.ReadString("Network", "StallSeconds", ""), std::string("99999999999"));
    QCOMPARE(ini.ReadString("Network", "LowSpeedSeconds", ""), std::string("0"));
    // The limits outlive the window, so they are set back to their defaults for the tests that
    // follow.
    SetNetworkLimits({});
}

void PlayerFormTest::minimizedWindowKeepsItsStoredState()
{
    TTestProfile p;
    p.WriteSettings("[PlayerForm]\nWindowState=2\n");
    auto form = StartWindow();
    QVERIFY(form->windowState() & Qt::WindowMaximized);
    // This replaces the state and does not add to it, so at shut-down the window is minimized and
    // no longer maximized. The stored 2 has to be kept, or the next start would forget that the
    // window was maximized.
    form->setWindowState(Qt::WindowMinimized);
    form->FormDestroy();
    QCOMPARE(TIniFile(p.Ini().toStdString()).ReadInteger("PlayerForm", "WindowState", -1), 2);
}

void PlayerFormTest::museOptions_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<bool>>("checked");
    const QList<bool> none(10, false);
    QList<bool> aAndP = none;
    aAndP[0] = aAndP[5] = true;
    QList<bool> first = none;
    first[0] = true;
    QTest::newRow("none") << 0 << none;
    // Bit i of the number stands for item i of the menu: 33 is 32 + 1, so bits 5 and 0 are set and
    // items 5 and 0 are checked. 1023 has the lowest ten bits set, one for each item.
    QTest::newRow("a and p") << 33 << aAndP;
    QTest::newRow("all") << 1023 << QList<bool>(10, true);
    // Bits 10 and 20 have no menu item. They must not check anything, and they must still be in
    // the value that is written back.
    QTest::newRow("bits above 9 kept") << (1 | 1024 | (1 << 20)) << first;
}

void PlayerFormTest::museOptions()
{
    QFETCH(int, stored);
    QFETCH(QList<bool>, checked);
    TTestProfile p;
    p.WriteSettings("MuseOptions=" + std::to_string(stored) + "\n");
    auto form = StartWindow();
    QCOMPARE(form->MuseOptions(), static_cast<std::uint32_t>(stored));
    QCOMPARE(Seam(form).Menus().MuseOptionsMenu->actions().size(), 10);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(Seam(form).Menus().MuseOptionItems[i]->isChecked(), checked[i]);
    // Shown as the option's caption, its switch's letter the access key.
    QCOMPARE(Seam(form).Menus().MuseOptionItems[5]->text(), QString("*&p (Start performance)"));

    // Clicking an item twice gives back the value and the check mark.
    Seam(form).Menus().MuseOptionItems[3]->trigger();
    // Item 3 is worth 8 and is switched by flipping its bit alone: 0 becomes 8, 33 becomes 41 and
    // 1023 becomes 1015. The second click has to lead back to the stored number exactly.
    QCOMPARE(form->MuseOptions(), static_cast<std::uint32_t>(stored) ^ 8u);
    QCOMPARE(Seam(form).Menus().MuseOptionItems[3]->isChecked(), !checked[3]);
    Seam(form).Menus().MuseOptionItems[3]->trigger();
    QCOMPARE(form->MuseOptions(), static_cast<std::uint32_t>(stored));
    QCOMPARE(Seam(form).Menus().MuseOptionItems[3]->isChecked(), checked[3]);

    form->FormDestroy();
    QCOMPARE(TIniFile(p.Ini().toStdString()).ReadInteger("Muse", "MuseOptions", -1), stored);
}

// At the start the marks are set by what lies in the lzh folder, not by what the catalogue says:
// "+" where the archive is there and an empty mark where it is not.
void PlayerFormTest::marksAreCorrectedAtStartup()
{
    TTestProfile p;
    p.WriteSettings();
    // Only a.lzh and c.lzh are made below. So the first row goes from "@" to "+", the second loses
    // its "+", the third gains one and the fourth loses its "@". The last row loses its mark
    // although a.lzh exists, because its file name holds path separators.
    p.WriteCatalogue(CatalogueLine("@", "pending, archive there", "Game", "   4", "a.lzh") +
                     CatalogueLine("+", "archive deleted", "Game", "   3", "b.lzh") +
                     CatalogueLine("", "archive appeared", "Game", "   2", "c.lzh") +
                     CatalogueLine("@", "pending, nothing", "Game", "   1", "d.lzh") +
                     CatalogueLine("+", "a separator", "Game", "   0", "lzh/../a.lzh"));
    QDir().mkpath(p.dataDir + "/lzh");
    WriteBytes(p.dataDir + "/lzh/a.lzh", "x");
    WriteBytes(p.dataDir + "/lzh/c.lzh", "x");
    auto form = StartWindow();
    QStringList states;
    for (int i = 0; i < form->Catalogue().DisplayDatabase().Count(); ++i)
        states << QString::fromStdString(std::string(form->Catalogue().DisplayDatabase().GetRecord(i).GetField(State)));
    QCOMPARE(states, QStringList({"+", "", "+", "", ""}));
    // The full catalogue must be corrected too and not just the shown one, since the shown list is
    // filled from it again on a restore.
    QCOMPARE(form->Catalogue().MasterDatabase().GetRecord(0).GetField(State), std::string_view("+"));
    // The marks live in memory only.
    QCOMPARE(ReadBytes(p.configDir + "orveldatabase.csv").substr(0, 1), std::string("@"));
}

void PlayerFormTest::leftoversOfKilledSavesAreRemovedAtStartup()
{
    TTestProfile p;
    p.WriteSettings();
    const std::string catalogue = CatalogueLine("", "a", "Game", "   1", "a.lzh");
    p.WriteCatalogue(catalogue);
    QDir().mkpath(p.dataDir + "/lzh");
    WriteBytes(p.dataDir + "/lzh/a.lzh", "archive");
    // This name has the same hidden form as a leftover, but there is no catalogue or archive
    // called notes that it could belong to, so it has to stay.
    WriteBytes(p.dataDir + "/.notes.1-1.tmp", "the user's own");
    // Saves killed midway, as a full disk or the user's kill would: the
    // file size limit kills the saving process at its first write.
    const QStringList targets = {p.Catalogue(), p.dataDir + "/orveldatabase.csv", p.dataDir + "/lzh/a.lzh",
                                 p.dataDir + "/lzh/b.lzh"};
    for (const QString& target : targets) {
        // The limits are set in a child process, because they would otherwise hold for the test
        // program as well. The child is killed by SIGXFSZ, so no clean-up of its own runs and the
        // temporary file stays behind.
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            ::setrlimit(RLIMIT_FSIZE, &none);
            ::signal(SIGXFSZ, SIG_DFL);
            // Files may not grow beyond 0 bytes here, so the first write of these 8192 bytes
            // raises the signal. The _exit after it is reached only if the kill did not work, and
            // leaves without running the parent's exit handlers a second time.
            WriteFileAtomically(target.toStdString(), std::string(8192, 'n'));
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Makes sure that the child really died from the file size limit. A child that came
        // through would exit with 0, and the counts below would then mean nothing.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    }
    const auto hidden = [](const QString& folder) {
        // Names starting with a dot are hidden on Unix, so QDir lists them only with the Hidden
        // filter.
        return QDir(folder).entryList({".*.tmp"}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    // One leftover for each of the four targets: the configuration folder has the catalogue's, the
    // data directory has one beside the user's own file, and the lzh folder has two. This shows
    // that there is something to remove before the start is tested.
    QCOMPARE(hidden(p.configDir).size(), 1);
    QCOMPARE(hidden(p.dataDir).size(), 2);
    QCOMPARE(hidden(p.dataDir + "/lzh").size(), 2);

    auto form = StartWindow();
    QCOMPARE(hidden(p.configDir), QStringList());
    QCOMPARE(hidden(p.dataDir), QStringList({".notes.1-1.tmp"}));
    QCOMPARE(hidden(p.dataDir + "/lzh"), QStringList());
    // The saves that failed must not have touched their targets, and neither may the removal, so
    // the catalogue and the archive still hold their old bytes.
    QCOMPARE(ReadBytes(p.Catalogue()), catalogue);
    QCOMPARE(ReadBytes(p.dataDir + "/lzh/a.lzh"), std::string("archive"));
    QCOMPARE(ReadBytes(p.dataDir + "/.notes.1-1.tmp"), std::string("the user's own"));
}

void PlayerFormTest::storedRowIsSelected_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("row");
    QTest::newRow("known") << "c.lzh" << 2;
    // A file name that is no longer in the catalogue, or an empty one, falls back to the first
    // row, so a list with pieces in it does not start without a selection.
    QTest::newRow("gone") << "zzz.lzh" << 0;
    QTest::newRow("empty") << "" << 0;
}

void PlayerFormTest::storedRowIsSelected()
{
    QFETCH(QString, stored);
    QFETCH(int, row);
    TTestProfile p;
    p.WriteSettings("[PlayerForm]\nSelectedFileName=" + stored.toStdString() + "\n");
    p.WriteCatalogue(FivePieces());
    auto form = StartWindow();
    QCOMPARE(Seam(form).List()->SelectedIndex(), row);
    // Selecting a row shows its folder; browsing makes none.
    const QString file = QString::fromStdString(form->SelectedFileName());
    // chopped(4) takes off ".lzh", so c.lzh leads to the folder mus/c. That folder must not exist
    // even after it has been shown in the pane.
    const QString folder = p.dataDir + "/mus/" + file.chopped(4);
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(Seam(form).Files()->Directory(), folder);
    QCOMPARE(Seam(form).Files()->count(), 0);
    form->FormDestroy();
    // The file name of the row really selected is stored: after the fallback from zzz.lzh that is
    // d.lzh. The default "?" tells a missing key from an empty value.
    QCOMPARE(TIniFile(p.Ini().toStdString()).ReadString("PlayerForm", "SelectedFileName", "?"), file.toStdString());
}

void PlayerFormTest::browsingMakesNoFolders()
{
    TTestProfile p;
    p.WriteSettings("[PlayerForm]\nSelectedFileName=d.lzh\n");
    p.WriteCatalogue(FivePieces());
    QVERIFY(QDir().mkpath(p.dataDir + "/mus/c"));
    WriteBytes(p.dataDir + "/mus/c/c.mus", "score");
    // Left by an extraction that was killed midway (its process is gone),
    // and a file of the user's that only looks alike.
    WriteBytes(p.dataDir + "/mus/c/.unlha-999999999-3.tmp", "half a file");
    WriteBytes(p.dataDir + "/mus/c/.unlha-notes.tmp", "mine");
    auto form = StartWindow();
    Seam(form).List()->setFocus();
    // The start selects row 0, and four presses of Down pass a, c, b and e. Only at row 2 is there
    // a folder, and its count is 1 because the hidden temporary files beside c.mus are not listed.
    for (int row = 1; row < 5; ++row) {
        QTest::keyClick(Seam(form).List(), Qt::Key_Down);
        QCOMPARE(Seam(form).List()->SelectedIndex(), row);
        // A piece without a folder shows an empty pane; one with a folder
        // shows it as it is.
        QCOMPARE(Seam(form).Files()->count(), form->SelectedFileName() == "c.lzh" ? 1 : 0);
    }
    // Hidden entries are listed as well, so a folder made under a dotted name would also be
    // noticed.
    QCOMPARE(QDir(p.dataDir + "/mus").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"c"}));
    // Shown, the folder is rid of what the killed extraction left.
    QCOMPARE(QDir(p.dataDir + "/mus/c").entryList(QDir::Files | QDir::Hidden),
             QStringList({".unlha-notes.tmp", "c.mus"}));
}

void PlayerFormTest::headerClickSorts()
{
    TTestProfile p;
    p.WriteSettings("[PlayerForm]\nSelectedFileName=c.lzh\n");
    std::string many = FivePieces();
    // The fillers make the list of 65 rows longer than the window, so that scrolling can be
    // checked. Their titles start with zz and their genre is Other, so they come after the five
    // pieces when either column is sorted ascending.
    for (int i = 0; i < 60; ++i)
        many += CatalogueLine("", "zz filler " + std::to_string(100 + i), "Other", " " + std::to_string(100 + i),
                              "f" + std::to_string(i) + ".lzh");
    p.WriteCatalogue(many);
    auto form = StartWindow();
    QHeaderView* header = Seam(form).List()->header();
    // The click goes 5 pixels inside the section, away from the border, where pressing the mouse
    // would start a resize. sectionViewportPosition already allows for a header that is scrolled
    // sideways.
    auto click = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };

    click(2); // Title: ascending, byte order puts capitals first
    QCOMPARE(Files(form->Catalogue().DisplayDatabase()).mid(0, 5),
             QStringList({"b.lzh", "c.lzh", "d.lzh", "e.lzh", "a.lzh"}));
    QCOMPARE(Seam(form).SortColumn(), 2);
    QVERIFY(Seam(form).SortAscending());
    QCOMPARE(form->SelectedFileName(), std::string("c.lzh"));
    QCOMPARE(Seam(form).List()->SelectedIndex(), 1);
    QCOMPARE(FirstVisibleRow(*form), 0);

    click(2); // again: descending
    // A second click on the same column turns the order round. The five pieces then fill rows 60
    // to 64, with c.lzh at 63, and the list has to scroll so that the selected piece stays in
    // view.
    QVERIFY(!Seam(form).SortAscending());
    QCOMPARE(Files(form->Catalogue().DisplayDatabase()).mid(60, 5),
             QStringList({"a.lzh", "e.lzh", "d.lzh", "c.lzh", "b.lzh"}));
    QCOMPARE(Seam(form).List()->SelectedIndex(), 63);
    QVERIFY(Seam(form).List()->viewport()->rect().contains(
        Seam(form).List()->visualRect(Seam(form).ListModel()->index(63, 0))));

    // Another column starts ascending again, although the last sort was descending. In Folk, e has
    // the number 1 and a has 4, so e comes first; in Game, c with 3 comes before d with 5.
    click(3); // Genre: ascending, Number breaks ties
    QVERIFY(Seam(form).SortAscending());
    QCOMPARE(Files(form->Catalogue().DisplayDatabase()).mid(0, 5),
             QStringList({"b.lzh", "e.lzh", "a.lzh", "c.lzh", "d.lzh"}));

    click(9); // File
    QCOMPARE(Files(form->Catalogue().DisplayDatabase()).mid(0, 3), QStringList({"a.lzh", "b.lzh", "c.lzh"}));
    // The kept selection is the second visible row.
    QCOMPARE(Seam(form).List()->SelectedIndex(), 2);
    // After a sort the list is scrolled so that one row shows above the selection: row 2 is
    // selected and row 1 is at the top. After the first sort c.lzh was at row 1, which put row 0
    // at the top in the same way.
    QCOMPARE(FirstVisibleRow(*form), 1);

    Seam(form).Menus().RestoreDatabaseCommand->trigger();
    QCOMPARE(Files(form->Catalogue().DisplayDatabase()).mid(0, 5),
             QStringList({"d.lzh", "a.lzh", "c.lzh", "b.lzh", "e.lzh"}));
    QCOMPARE(form->SelectedFileName(), std::string("c.lzh"));
    // A restore keeps the sort column but sets the direction to descending, so the next click on
    // that column turns it round to ascending and the user gets the expected order at once.
    QVERIFY(!Seam(form).SortAscending());
    QCOMPARE(Seam(form).SortColumn(), 9);
    click(9); // the same column after a restore sorts ascending again
    QVERIFY(Seam(form).SortAscending());
}

void PlayerFormTest::headerClickWithoutSelectionChangesNothing()
{
    TTestProfile p;
    p.WriteSettings();
    p.WriteCatalogue(FivePieces());
    auto form = StartWindow();
    // The sort puts the selected piece back in view afterwards, and without a selection it does
    // nothing at all. The order stays that of the catalogue, and column and direction stay at
    // their starting values of 0 and descending.
    Seam(form).List()->clearSelection();
    form->SortDatabase(2);
    QCOMPARE(Files(form->Catalogue().DisplayDatabase()), QStringList({"d.lzh", "a.lzh", "c.lzh", "b.lzh", "e.lzh"}));
    QCOMPARE(Seam(form).SortColumn(), 0);
    QVERIFY(!Seam(form).SortAscending());

    // An empty catalogue: nothing to sort, and no files in the pane, not
    // even those of the folder the program was started in.
    TTestProfile empty;
    empty.WriteSettings();
    const QString startedIn = QDir::currentPath();
    // QDir takes an empty path as the current folder, so an empty piece name could list whatever
    // lies there. A text file is put in the current folder to make such a slip visible, and the
    // old folder is set again before the checks.
    QDir::setCurrent(empty.root.path());
    WriteBytes(empty.root.filePath("notes.txt"), "not a piece's");
    auto blank = StartWindow();
    blank->SortDatabase(2);
    QDir::setCurrent(startedIn);
    QCOMPARE(Seam(blank).List()->SelectedIndex(), -1);
    QCOMPARE(Seam(blank).Files()->Directory(), QString());
    QCOMPARE(Seam(blank).Files()->count(), 0);
    QCOMPARE(Seam(blank).Memo()->toPlainText(), QString());
}

void PlayerFormTest::setRecordStatusMarksBothCatalogues()
{
    TTestProfile p;
    p.WriteSettings();
    p.WriteCatalogue(FivePieces());
    auto form = StartWindow();
    // a.lzh stays at row 1 of the full catalogue but moves to row 4 of the shown one. A mark set
    // by the same row number in both would therefore hit the wrong piece.
    form->SortDatabase(2); // the shown order differs from the full one
    QSignalSpy changed(Seam(form).ListModel(), &QAbstractItemModel::dataChanged);
    form->SetRecordStatus("a.lzh", StateDownloading);
    QCOMPARE(form->Catalogue().MasterDatabase().GetRecord(1).GetField(State), std::string_view("@"));
    const int row = form->Catalogue().DisplayDatabase().Find(File, "a.lzh");
    QCOMPARE(form->Catalogue().DisplayDatabase().GetRecord(row).GetField(State), std::string_view("@"));
    QCOMPARE(Seam(form).ListModel()->index(row, 0).data().toString(), QString("@"));
    // One change of a mark must repaint one row: the signal comes once and names the row in the
    // shown order, not the one in the full catalogue.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().value<QModelIndex>().row(), row);
    form->SetRecordStatus("a.lzh", StateDownloaded);
    QCOMPARE(Seam(form).ListModel()->index(row, 0).data().toString(), QString("+"));
    // The count below is still 2, from the two calls that found their piece, so an unknown file
    // name sends no signal.
    form->SetRecordStatus("nothing.lzh", StateDownloaded); // no such piece: nothing changes
    QCOMPARE(changed.count(), 2);
}

void PlayerFormTest::listPaintsCellsAsTheyAre()
{
    TTestProfile p;
    p.WriteSettings();
    p.WriteCatalogue(FivePieces());
    auto form = StartWindow();
    const auto* model = Seam(form).ListModel();
    QCOMPARE(model->columnCount(), 10);
    QStringList captions;
    for (int c = 0; c < 10; ++c)
        captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(captions, QStringList({"", "", "Title", "Genre", "Author", "Date", "Time", "Mem.", "Size", "File"}));
    // The text reaches the view as it was stored: a single "&" is kept and not taken for an access
    // key, and the size below keeps its leading blanks.
    QCOMPARE(model->index(2, 2).data().toString(), QString("Charlie & Co"));
    QCOMPARE(model->index(2, 1).data().toString(), QString::fromUtf8("\xE2\x98\x85"));
    QCOMPARE(model->index(2, 8).data().toString(), QString("  12,345"));
    QCOMPARE(model->index(2, 9).data().toString(), QString("c.lzh"));
    // The role holds vertical flags too, so these are masked out before the comparison.
    QCOMPARE(Qt::Alignment(model->index(0, 6).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(Qt::Alignment(model->index(0, 0).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);

    // A title wider than its column stops 6 pixels before the section's
    // edge: the strip beyond it keeps the row's background.
    Seam(form).List()->header()->resizeSection(2, 40);
    // A selected row would be painted in another colour, and the comparison with the background
    // needs an even one.
    Seam(form).List()->clearSelection();
    QApplication::processEvents();
    const QRect cell = Seam(form).List()->visualRect(model->index(2, 2));
    const QImage image = Seam(form).List()->viewport()->grab().toImage();
    // The colour is taken one pixel in from the right edge, inside the strip that must stay empty.
    // First some pixel of the text area has to differ from it, which proves that the title was
    // painted; then the last 6 columns, from right - 5 to right, must match it throughout.
    const QColor background = image.pixelColor(cell.right() - 1, cell.center().y());
    bool inked = false;
    for (int x = cell.left() + 2; x < cell.right() - 6; ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            inked |= image.pixelColor(x, y) != background;
    QVERIFY(inked);
    for (int x = cell.right() - 5; x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            QCOMPARE(image.pixelColor(x, y), background);
}

void PlayerFormTest::filePaneListsAndShowsTexts()
{
    TTestProfile p;
    p.WriteSettings("[PlayerForm]\nSelectedFileName=c.lzh\n");
    p.WriteCatalogue(FivePieces());
    const QString folder = p.dataDir + "/mus/c";
    // The folder holds one entry for each case: sub.txt is a directory with a fitting name,
    // notes.doc has an extension that is not listed, and the upper-case MUS and HTML must count
    // like lower-case ones.
    QDir().mkpath(folder + "/sub.txt");
    WriteBytes(folder + "/score.MUS", "\x82\xA0 score\r\n");
    WriteBytes(folder + "/readme.txt", "line one\nline two\n");
    WriteBytes(folder + "/tune.wav", "RIFF");
    WriteBytes(folder + "/notes.doc", "no");
    WriteBytes(folder + "/page.HTML", "<p>\x81\x9A</p>");
    auto form = StartWindow();
    QCOMPARE(Seam(form).Files()->Directory(), folder);
    QStringList names;
    for (int i = 0; i < Seam(form).Files()->count(); ++i)
        names << Seam(form).Files()->item(i)->text();
    QCOMPARE(names, QStringList({"page.HTML", "readme.txt", "score.MUS", "tune.wav"}));
    // The first file in the list is selected without a click and its text is shown at once.
    QCOMPARE(Seam(form).Files()->FileName(), folder + "/page.HTML");
    // The file is not read as UTF-8: its two bytes 81 9A become the single character written here
    // as E2 98 85. The file has no line break at its end, and the shown text gains one.
    QCOMPARE(Seam(form).Memo()->toPlainText(), QString::fromUtf8("<p>\xE2\x98\x85</p>\n"));

    struct Case {
        int row;
        QString text;
    };
    // Row 1 already ends in a line break and gets no second one, row 2 has its CR LF turned into a
    // single line break, and row 3 is a sound file, for which the text pane is emptied.
    for (const Case& c :
         {Case{1, "line one\nline two\n"}, Case{2, QString::fromUtf8("\xE3\x81\x82 score\n")}, Case{3, ""}}) {
        QListWidgetItem* item = Seam(form).Files()->item(c.row);
        QTest::mouseClick(Seam(form).Files()->viewport(), Qt::LeftButton, {},
                          Seam(form).Files()->visualItemRect(item).center());
        QCOMPARE(Seam(form).Memo()->toPlainText(), c.text);
        // The cursor goes back to the start, so a new text is not shown from the place where the
        // last one was left.
        QCOMPARE(Seam(form).Memo()->textCursor().position(), 0);
    }
    // Only the last extension is taken off, so a.b.lzh gives a.b, and a name without one is used
    // whole. A name that leaves no usable folder gives "." and so does not lead to a place in or
    // above the music folder.
    QCOMPARE(form->MusicFolderFor("a.b.lzh"), p.dataDir + "/mus/a.b");
    QCOMPARE(form->MusicFolderFor("noext"), p.dataDir + "/mus/noext");
    QCOMPARE(form->MusicFolderFor(""), QString("."));
    QCOMPARE(form->MusicFolderFor("..lzh"), QString(".")); // would be the music folder's parent
}

void PlayerFormTest::filePaneReadsAgainOnlyWhenAsked()
{
    TTestProfile p;
    p.WriteSettings("[PlayerForm]\nSelectedFileName=c.lzh\n");
    p.WriteCatalogue(FivePieces());
    const QString folder = p.dataDir + "/mus/c";
    QDir().mkpath(folder);
    WriteBytes(folder + "/a.txt", "first");
    auto form = StartWindow();
    QCOMPARE(Seam(form).Memo()->toPlainText(), QString("first\n"));

    // A click on the file already selected does not read it again...
    WriteBytes(folder + "/a.txt", "second");
    // The file on disk has changed by now, so the old text in the pane proves that the click did
    // not read it.
    QTest::mouseClick(Seam(form).Files()->viewport(), Qt::LeftButton, {},
                      Seam(form).Files()->visualItemRect(Seam(form).Files()->item(0)).center());
    QCOMPARE(Seam(form).Memo()->toPlainText(), QString("first\n"));

    // ...but selecting the piece's row again re-reads the folder and file.
    const QModelIndex row = Seam(form).ListModel()->index(Seam(form).List()->SelectedIndex(), 2);
    // The row clicked is the one already selected, so the selection does not change. The reading
    // must therefore hang on the click itself and not on a change of selection.
    QTest::mouseClick(Seam(form).List()->viewport(), Qt::LeftButton, {}, Seam(form).List()->visualRect(row).center());
    QCOMPARE(Seam(form).Memo()->toPlainText(), QString("second\n"));

    // A folder that does not exist: empty list, empty text.
    form->ShowFolder(folder + "/missing");
    QCOMPARE(Seam(form).Files()->count(), 0);
    QCOMPARE(Seam(form).Memo()->toPlainText(), QString());
}

void PlayerFormTest::statusLineClearsTenSecondsAfterTheLastText()
{
    TTestProfile p;
    p.WriteSettings();
    auto form = StartWindow();
    form->ShowStatus("first");
    QCOMPARE(StatusText(*form), QString("first"));
    QVERIFY(Seam(form).ClearStatusTimer()->isActive());
    QCOMPARE(Seam(form).ClearStatusTimer()->interval(), 10000);
    // Lets the timer run down to about 9000 ms. If the second text did not start it anew, the
    // remaining time could only be smaller than the value noted here.
    QTest::qWait(1000);
    const int before = Seam(form).ClearStatusTimer()->remainingTime();
    form->ShowStatus("second");
    // The second call starts the ten seconds again.
    QVERIFY(Seam(form).ClearStatusTimer()->remainingTime() > before);
    QCOMPARE(StatusText(*form), QString("second"));
    // QTimer acts only on an event that carries its own id, so the id is taken from the running
    // timer. This fires the timeout without a wait of ten seconds.
    QTimerEvent tick(Seam(form).ClearStatusTimer()->timerId()); // as if ten seconds had passed
    QCoreApplication::sendEvent(Seam(form).ClearStatusTimer(), &tick);
    QCOMPARE(StatusText(*form), QString());
    // The timer runs once for each text and does not go on firing over an empty status line.
    QVERIFY(!Seam(form).ClearStatusTimer()->isActive());
}

void PlayerFormTest::lastFailureStaysAtHandAndLongReasonsFit()
{
    TTestProfile p;
    p.WriteSettings();
    auto form = StartWindow();
    // The width is fixed so that the long reason cannot fit beside the status text and has to be
    // shortened.
    form->resize(700, 500);
    const QString reason = "the site answered 404 Not Found for http://www.example.jp/db/database.cgi?did=data2&tid="
                           "list2&word=2&print=50&equal3=%82%6F;p=12345678901234567890123456789012345678901234567890";
    form->ShowStatus(TStatus{"Download m00710.lzh !!! FAILED !!!.", reason, true, TStatusClick::None});
    // A plain text shows the status without a failure, so it replaces what is seen but not the
    // failure that is remembered. The next call is a failure and does replace it, which is why the
    // tooltip below names the update and not the download.
    form->ShowStatus("Playing a.mus ..."); // no failure: the last failure stays
    form->ShowStatus(TStatus{"Update Orvel database !!! FAILED !!!.", reason, true, TStatusClick::None});
    auto* detail = form->findChild<QLabel*>(QStringLiteral("StatusDetail"));
    QTRY_VERIFY(detail->isVisible());
    // Too long for the line: cut in the middle, whole in the tooltip.
    QVERIFY2(detail->text().startsWith("the site answered 404") && detail->text().contains(QChar(0x2026)) &&
                 detail->text().endsWith("890"),
             qPrintable(detail->text()));
    // The tooltip holds the reason uncut, since the label may show it with its middle left out.
    QCOMPARE(detail->toolTip(), reason);
    QVERIFY(detail->width() <= form->width());

    // Cleared after ten seconds; the failure still at hand.
    QTimerEvent tick(Seam(form).ClearStatusTimer()->timerId());
    QCoreApplication::sendEvent(Seam(form).ClearStatusTimer(), &tick);
    QCOMPARE(StatusText(*form), QString());
    QCOMPARE(form->statusBar()->toolTip(), "Last failure: Update Orvel database !!! FAILED !!!.\n" + reason);
    // Clicking the empty status line brings back the remembered failure with both its text and its
    // reason, although the timer had cleared them.
    QTest::mouseClick(form->statusBar(), Qt::LeftButton);
    QCOMPARE(StatusText(*form), QString("Update Orvel database !!! FAILED !!!."));
    QCOMPARE(detail->toolTip(), reason);
}

void PlayerFormTest::searchIsDisabledAndCtrlSDoesNothing()
{
    TTestProfile p;
    p.WriteSettings();
    p.WriteCatalogue(FivePieces());
    auto form = StartWindow();
    TSearchDialog& search = *form.search;
    QVERIFY(!Seam(form).Menus().SearchCommand->isEnabled());
    QVERIFY(!Seam(form).Menus().SearchPopupCommand->isEnabled());
    // The signal is watched because Qt does not trigger a disabled action by its shortcut. A count
    // of 0 shows that the key did not get through, and the closed dialog and the full list of 5
    // show that nothing else acted on it.
    QSignalSpy triggered(Seam(form).Menus().SearchCommand, &QAction::triggered);
    form->activateWindow();
    QTest::keyClick(Seam(form).List(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    QCOMPARE(triggered.count(), 0);
    QVERIFY(!search.isVisible());
    QCOMPARE(form->Catalogue().DisplayDatabase().Count(), 5);
}

void PlayerFormTest::shortcutsRunTheirCommandOnce()
{
    TTestProfile p;
    p.WriteSettings();
    p.WriteCatalogue(FivePieces());
    auto form = StartWindow();
    // The menu and the pop-up both show Ctrl+R. Two active shortcuts with the same keys in one
    // window are ambiguous to Qt, and neither would be triggered, so only the menu's action may
    // react to the key while the pop-up's merely displays it.
    QSignalSpy menu(Seam(form).Menus().RestoreDatabaseCommand, &QAction::triggered);
    QSignalSpy popup(Seam(form).Menus().RestoreDatabasePopupCommand, &QAction::triggered);
    form->activateWindow();
    QApplication::setActiveWindow(form.form.get());
    // The key is sent to the list, where the user would be working, so the focus is put there
    // first.
    Seam(form).List()->setFocus();
    QTest::keyClick(Seam(form).List(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(popup.count(), 0);
    QCOMPARE(Seam(form).Menus().RestoreDatabasePopupCommand->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(Seam(form).Menus().PlayCommand->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    QCOMPARE(Seam(form).Menus().UpdateDatabaseCommand->text(), QString("&Update Orvel database ..."));
}

void PlayerFormTest::everyMenuItemHasAnAccessKey()
{
    TTestProfile p;
    p.WriteSettings();
    auto form = StartWindow();
    // Each menu's items have keys of their own; so have the menu bar's.
    QStringList problems = AccessKeyProblems("menu bar", form->menuBar()->actions());
    // The problems of all menus are collected first and then reported together, so one run names
    // every clashing or missing key.
    for (QMenu* menu : AllMenus(*form))
        problems << AccessKeyProblems(menu->objectName(), menu->actions());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void PlayerFormTest::keysOpenTheMenus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+D") << "list" << QKeyCombination(Qt::AltModifier, Qt::Key_D) << "DataMenu";
    QTest::newRow("Alt+O") << "files" << QKeyCombination(Qt::AltModifier, Qt::Key_O) << "OptionMenu";
    // Alt alone takes the menu bar; Down opens the menu it is on.
    QTest::newRow("Alt, Down") << "list" << QKeyCombination(Qt::Key_Alt) << "FileMenu";
    QTest::newRow("F10") << "list" << QKeyCombination(Qt::Key_F10) << "FileMenu";
    QTest::newRow("F10 in the file list") << "files" << QKeyCombination(Qt::Key_F10) << "FileMenu";
    QTest::newRow("Shift+F10 in the list")
        << "list" << QKeyCombination(Qt::ShiftModifier, Qt::Key_F10) << "OrvelListBoxPopupMenu";
    QTest::newRow("Menu key in the list") << "list" << QKeyCombination(Qt::Key_Menu) << "OrvelListBoxPopupMenu";
    QTest::newRow("Shift+F10 in the file list")
        << "files" << QKeyCombination(Qt::ShiftModifier, Qt::Key_F10) << "FileListBoxPopupMenu";
    QTest::newRow("Menu key in the file list") << "files" << QKeyCombination(Qt::Key_Menu) << "FileListBoxPopupMenu";
}

void PlayerFormTest::keysOpenTheMenus()
{
    QFETCH(QString, focus);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, menu);
    TTestProfile p;
    p.WriteSettings("[PlayerForm]\nSelectedFileName=c.lzh\n");
    p.WriteCatalogue(FivePieces());
    const QString folder = p.dataDir + "/mus/c";
    QVERIFY(QDir().mkpath(folder));
    WriteBytes(folder + "/a.txt", "a");
    WriteBytes(folder + "/b.mus", "b");
    auto form = StartWindow();
    form->ShowFolder(folder);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.form.get()));
    // The casts give both branches the same pointer type, which the conditional expression needs,
    // since the list and the file pane are different classes.
    QAbstractItemView* view = focus == "list" ? static_cast<QAbstractItemView*>(Seam(form).List())
                                              : static_cast<QAbstractItemView*>(Seam(form).Files());
    // The second file is made current, so that a pop-up placed by the first row or by the corner
    // of the pane would be noticed.
    if (focus == "files")
        Seam(form).Files()->setCurrentRow(1);
    view->setFocus();
    auto* opened = form->findChild<QMenu*>(menu);
    QVERIFY(opened);
    QTest::keyClick(view, key.key(), key.keyboardModifiers());
    // Alt alone only moves the focus to the menu bar and opens nothing, so this one case needs a
    // second key, sent to the bar itself.
    if (key.key() == Qt::Key_Alt)
        QTest::keyClick(form->menuBar(), Qt::Key_Down);
    QTRY_VERIFY(opened->isVisible());
    // A pop-up opens beside the current row, its first item chosen.
    if (menu.endsWith("PopupMenu")) {
        const QRect row = view->visualRect(view->currentIndex());
        // The menu's position is a screen position, so it is brought into the viewport's
        // coordinates before it is compared with the row. Its top may lie up to 2 pixels from the
        // row's lower edge.
        const QPoint top = view->viewport()->mapFromGlobal(opened->geometry().topLeft());
        QVERIFY2(qAbs(top.y() - row.bottom()) <= 2, qPrintable(QString("%1 / %2").arg(top.y()).arg(row.bottom())));
        QVERIFY(opened->activeAction());
        QCOMPARE(opened->activeAction(), opened->actions().first());
    }
    QTest::keyClick(opened, Qt::Key_Escape);
    QTRY_VERIFY(!opened->isVisible());
    // Once closed, the same key opens it again.
    if (menu.endsWith("PopupMenu")) {
        // Catches a pop-up that works only once, for instance because the focus did not return to
        // the view after Esc.
        QTest::keyClick(view, key.key(), key.keyboardModifiers());
        QTRY_VERIFY(opened->isVisible());
        QTest::keyClick(opened, Qt::Key_Escape);
    }
}

void PlayerFormTest::versionCommandShowsTheVersion()
{
    TTestProfile p;
    p.WriteSettings();
    auto form = StartWindow();
    TVersionDialog& version = *form.version;
    QString shown;
    // The text is read while the dialog is open, and Esc then closes it, which lets the trigger
    // call below return.
    AnswerModal([&](QWidget* modal) {
        shown = modal->findChild<QLabel*>("VersionLabel")->text();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    Seam(form).Menus().VersionCommand->trigger();
    QCOMPARE(shown, QString("Version 0.9.3"));
    QVERIFY(!version.isVisible());
}

void PlayerFormTest::malformedCatalogueIsReportedAndRestoreShowsTheRest()
{
    TTestProfile p;
    p.WriteSettings();
    // The second line has three values, indexes 0 to 2, so asking for the fourth gives the error
    // about index 3. Reading ends there, and the good line after it is not reached.
    p.WriteCatalogue(CatalogueLine("", "good", "Game", "   2", "g.lzh") + "only,three,values\r\n" +
                     CatalogueLine("", "after", "Game", "   1", "h.lzh"));
    QString report;
    AnswerModal([&](QWidget* modal) {
        report = static_cast<QMessageBox*>(modal)->text();
        static_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    auto form = StartWindow();
    QTRY_VERIFY(!report.isEmpty());
    QCOMPARE(report, ErrorReportText("List index (3) out of bounds"));
    // The failure leaves the shown list empty, while the piece read before the bad line is kept in
    // the full catalogue. The restore copies from there, which is why g.lzh then appears and h.lzh
    // does not.
    QCOMPARE(form->Catalogue().DisplayDatabase().Count(), 0);
    QCOMPARE(Seam(form).ListModel()->rowCount(), 0);
    Seam(form).Menus().RestoreDatabaseCommand->trigger();
    QCOMPARE(Files(form->Catalogue().DisplayDatabase()), QStringList({"g.lzh"}));
}

void PlayerFormTest::errorReportText()
{
    // A full stop is added only where the message does not end in one: this message ends in a
    // quote and gets it, while "Done." below stays as it is.
    QCOMPARE(ErrorReportText("Unable to open file \"x\""),
             QString("Unable to open file \"x\".\n\nPress Ok to ignore and risk data corruption.\n"
                     "Press Cancel to kill the program."));
    QCOMPARE(ErrorReportText("Done."), QString("Done.\n\nPress Ok to ignore and risk data corruption.\n"
                                               "Press Cancel to kill the program."));
    // A Japanese sentence gets its own full stop, once.
    for (const char* message : {"ファイルを開けません", "ファイルを開けません。"})
        QVERIFY(
            ErrorReportText(QString::fromUtf8(message)).startsWith(QString::fromUtf8("ファイルを開けません。\n\n")));
}

void PlayerFormTest::errorInAHandlerReachesTheReport()
{
    QString title;
    QString text;
    AnswerModal([&](QWidget* modal) {
        title = modal->windowTitle();
        text = static_cast<QMessageBox*>(modal)->text();
        static_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    bool after = false;
    // The error is thrown inside the event loop, as it would be by a slot. It has to end up in the
    // message box and leave the loop running, which the second timer proves 50 ms later.
    QTimer::singleShot(0, [] { throw TOrvelError("Stream read error"); });
    QTimer::singleShot(50, [&] { after = true; });
    QTRY_VERIFY(after); // the program went on
    QCOMPARE(title, QString("OrvelPlayer"));
    QCOMPARE(text, ErrorReportText("Stream read error"));
}

// An action is a verb followed by its arguments, which the test splits at the blanks: "drag 0 4"
// presses the mouse on row 0 and releases it on row 4. The rows from Ctrl+click on expect 1 again,
// because there must always be one selected piece and only the left button may choose another.
void PlayerFormTest::listSelectsAsAListBox_data()
{
    // What the user does to the list, starting with row 1 selected; the
    // row selected afterwards.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selected");
    QTest::newRow("click") << "click 3" << 3;
    QTest::newRow("drag") << "drag 0 4" << 4;
    QTest::newRow("keyboard") << "down" << 2;
    // In the catalogue order e.lzh is at row 4.
    QTest::newRow("program") << "select e.lzh" << 4;
    QTest::newRow("ctrl+click on the selected row") << "ctrl-click 1" << 1;
    QTest::newRow("ctrl+space") << "ctrl-space" << 1;
    QTest::newRow("click below the rows") << "click-empty" << 1;
    QTest::newRow("right-click, then Esc") << "right-click 3" << 1;
    QTest::newRow("middle click") << "middle-click 3" << 1;
}

void PlayerFormTest::listSelectsAsAListBox()
{
    QFETCH(QString, action);
    QFETCH(int, selected);
    TTestProfile p;
    p.WriteSettings("[PlayerForm]\nSelectedFileName=a.lzh\n");
    p.WriteCatalogue(FivePieces());
    auto form = StartWindow();
    form->activateWindow();
    QApplication::setActiveWindow(form.form.get());
    Seam(form).List()->setFocus();
    QCOMPARE(Seam(form).List()->SelectedIndex(), 1);
    QWidget* viewport = Seam(form).List()->viewport();
    // Column 2 is used because the title column is wide enough for its centre to be a sound target
    // for the mouse.
    const auto rowCentre = [&](int row) {
        return Seam(form).List()->visualRect(Seam(form).ListModel()->index(row, 2)).center();
    };

    const QStringList words = action.split(' ');
    // An action without an argument, or with a file name as in "select e.lzh", gives 0 here, and
    // those branches do not use the number.
    const int row = words.value(1).toInt();
    if (words[0] == "click") {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(row));
    } else if (words[0] == "drag") {
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(row));
        // The move is sent while the button is still held down, so the selection has to follow the
        // mouse and not stay where the button went down.
        QTest::mouseMove(viewport, rowCentre(words[2].toInt()));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(words[2].toInt()));
    } else if (words[0] == "down") {
        QTest::keyClick(Seam(form).List(), Qt::Key_Down);
    } else if (words[0] == "select") {
        form->SelectByFileName(words[1].toStdString());
    } else if (words[0] == "ctrl-click") {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowCentre(row));
    } else if (words[0] == "ctrl-space") {
        QTest::keyClick(Seam(form).List(), Qt::Key_Space, Qt::ControlModifier);
    } else if (words[0] == "click-empty") {
        // The point lies 3 pixels above the lower edge of the viewport. Five rows do not reach
        // down that far, so there is no piece under it.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 3));
    } else if (words[0] == "right-click") {
        QTest::mouseClick(viewport, Qt::RightButton, {}, rowCentre(row));
        // The mouse click sent above does not bring up a context menu by itself, so the event that
        // the window system would send is made here, with the position both in the viewport and on
        // the screen.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, rowCentre(row), viewport->mapToGlobal(rowCentre(row)));
        QApplication::sendEvent(viewport, &menu);
        QTRY_VERIFY(Seam(form).Menus().OrvelListBoxPopupMenu->isVisible());
        QTest::keyClick(Seam(form).Menus().OrvelListBoxPopupMenu, Qt::Key_Escape);
        QTRY_VERIFY(!Seam(form).Menus().OrvelListBoxPopupMenu->isVisible());
    } else if (words[0] == "middle-click") {
        QTest::mouseClick(viewport, Qt::MiddleButton, {}, rowCentre(row));
    }

    QCOMPARE(Seam(form).List()->SelectedIndex(), selected);
    // The pane shows the selected row's folder, so that the commands act on
    // the piece the user sees selected.
    QCOMPARE(Seam(form).Files()->Directory(), form->MusicFolderFor(form->SelectedFileName()));

    // The file list keeps its one selected file the same way.
    const QString folder = Seam(form).Files()->Directory();
    // The piece has had no folder until now. It is made and filled only here, and ShowFolder then
    // makes the pane read it.
    QVERIFY(QDir().mkpath(folder));
    WriteBytes(folder + "/a.txt", "a");
    WriteBytes(folder + "/b.mus", "b");
    form->ShowFolder(folder);
    QListWidget* files = Seam(form).Files();
    const QPoint first = files->visualItemRect(files->item(0)).center();
    // Ctrl+click on the only selected file would normally deselect it, and the right click that
    // follows is on the other file. Neither may change which file is chosen.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier, first);
    QTest::mouseClick(files->viewport(), Qt::RightButton, {}, files->visualItemRect(files->item(1)).center());
    QCOMPARE(Seam(form).Files()->FileName(), folder + "/a.txt");
}

void PlayerFormTest::unreadableSettingsAreReportedAndKept()
{
    TTestProfile p;
    // A folder in the settings file's place: there, but not readable.
    QVERIFY(QDir().mkpath(p.Ini() + "/inside"));
    QString report;
    // Three dialogs follow each other: the report, the question about the data directory and the
    // one about Muse. The settings could not be read, so this start goes on like a first one, and
    // each handler registers the next.
    AnswerModal([&](QWidget* modal) {
        report = static_cast<QMessageBox*>(modal)->text();
        static_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        AnswerModal([&](QWidget* dataDir) {
            ChooseFolder(dataDir, p.dataDir);
            AnswerModal([](QWidget* muse) { static_cast<QDialog*>(muse)->reject(); });
        });
    });
    auto form = StartWindow();
    QCOMPARE(report, ErrorReportText(QString("Unable to read the settings file \"%1\"; its settings are not used "
                                             "this time and it is left as it is")
                                         .arg(p.Ini())));
    QCOMPARE(form->Catalogue().DataDir(), p.dataDir + "/");

    // Shut-down writes nothing over it, and reports nothing more.
    form->FormDestroy();
    // The dialogs store their positions in the same file at shut-down, so theirs has to be run as
    // well to show that none of them writes over what could not be read.
    form.downloadDatabase->FormDestroy();
    form.downloadLzh->FormDestroy();
    form.search->FormDestroy();
    // Had the file been written anew, the folder in its place and the one inside it would be gone.
    QVERIFY(QFileInfo(p.Ini() + "/inside").isDir());
}

void PlayerFormTest::positionsNeverShownAreWrittenAsRead()
{
    TTestProfile p;
    WriteBytes(p.Ini(), "[PlayerForm]\nVerticalPosition=250\nHorizontalPosition=180\nHeaderWidth2=150\n");
    AnswerModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    // There is no DataDir among the settings, so FormCreate asks for it, and the cancel ends the
    // start before the window is shown. The splitters then have no sizes that mean anything, and
    // the stored numbers have to be written back, not the ones the widgets report.
    auto form = std::make_unique<TOrvelPlayerForm>();
    QVERIFY(!form->FormCreate());
    QVERIFY(form->StartupCancelled());
    form->FormDestroy();
    const TIniFile ini(p.Ini().toStdString());
    QCOMPARE(ini.ReadInteger("PlayerForm", "VerticalPosition", 0), 250);
    QCOMPARE(ini.ReadInteger("PlayerForm", "HorizontalPosition", 0), 180);
    QCOMPARE(ini.ReadInteger("PlayerForm", "HeaderWidth2", 0), 150);
}

// Pins the heights in pixels of the header, the rows of the file pane and the status line. They
// depend on style and font, so a change in either shows up here first.
void PlayerFormTest::sizesAsLaidOut()
{
    TTestProfile p;
    p.WriteSettings("[PlayerForm]\nSelectedFileName=c.lzh\n");
    p.WriteCatalogue(FivePieces());
    QDir().mkpath(p.dataDir + "/mus/c");
    WriteBytes(p.dataDir + "/mus/c/a.txt", "a");
    WriteBytes(p.dataDir + "/mus/c/b.mus", "b");
    auto form = StartWindow();
    form->ShowFolder(p.dataDir + "/mus/c");
    QCOMPARE(Seam(form).List()->header()->height(), 24);
    QCOMPARE(Seam(form).Files()->count(), 2);
    for (int i = 0; i < Seam(form).Files()->count(); ++i)
        QCOMPARE(Seam(form).Files()->visualItemRect(Seam(form).Files()->item(i)).height(), 21);
    QCOMPARE(form->statusBar()->height(), 19);
    QVERIFY(!form->statusBar()->isSizeGripEnabled());
    // Checks the grips themselves too, because the property above does not tell whether a grip is
    // still to be seen.
    for (const QSizeGrip* grip : form->statusBar()->findChildren<QSizeGrip*>())
        QVERIFY(!grip->isVisible());
}

// The application object has to exist before the first widget is made. It is the program's own
// class and not a plain QApplication, because the test of an error thrown in a handler relies on
// how it deals with exceptions. The result is 0 only if no test failed.
int main(int argc, char** argv)
{
    TOrvelApplication app(argc, argv);
    PlayerFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "player_form_test.moc"
