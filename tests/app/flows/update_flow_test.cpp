/*
 * Drives the player window through whole catalogue updates against a local test site and checks
 * what the user sees, what the window holds and what lies on disk. A test first puts settings and
 * catalogue into a test profile, then starts the window, attaches its spies and scripted answers,
 * triggers the menu command and waits for the window to go idle before it compares anything. That
 * order matters: the window must find the profile ready, and a dialog opened by the command needs
 * its answer arranged beforehand. Failure tests compare memory and files with their state before
 * the command, so a half-finished update shows up as a difference.
 */
#include "app/forms/PlayerForm.h"
#include "app/forms/catalogue_list.h"
#include "fetch/forms/DlLzhDlg.h"
#include "update/forms/DlDataDlg.h"
#include "app/forms/SiteDlg.h"

#include "support/core_test_support.h"
#include "support/local_site.h"
#include "support/window_test_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace orvel;

namespace {

// Popular has two pages, then a few small genres and several empty ones.
const QStringList kSiteRows = {"--genre-rows", "60,0,3,1,0,0,0,0,0,0,0,2"};

// Also the expected text: failure tests compare the files on disk byte for byte with it, so a
// changed row changes the counts and strings expected below. The rows run from the highest Number
// down: 500, 400, 66.
std::string Previous()
{
    // Downloaded earlier: one still listed, one gone from the site; a piece
    // never downloaded that is gone too.
    return CatalogueLine("+", "gone but downloaded", "Game", " 500", "gone.lzh") +
           CatalogueLine("", "gone", "Game", " 400", "old.lzh") +
           CatalogueLine("+", "still listed", "Popular", "  66", "m00066.lzh");
}

// Has to be built before StartWindow, so that settings, catalogue and archives are on disk by
// then. The members are destroyed in reverse order, the site before the profile.
struct Setup {
    TTestProfile profile;
    TLocalSite site;
    // siteUrl: where the catalogue is looked for, the local site when empty.
    explicit Setup(const QStringList& faults = {}, const std::string& extraSettings = {}, std::string siteUrl = {})
        : site(kSiteRows + faults)
    {
        // Resolved in the body and not as a default argument, because the address comes from the
        // site member, which has to be constructed first.
        if (siteUrl.empty())
            siteUrl = site.BaseUrl();
        // extraSettings lands after the [Site] section, so it has to bring its own section header,
        // as "[Network]\nStallSeconds=1\n" does; a bare key would end up under [Site].
        profile.WriteSettings("[Site]\nCatalogueBaseUrl=" + siteUrl + "\n" + extraSettings);
        profile.WriteCatalogue(Previous());
        QDir().mkpath(profile.dataDir + "/lzh");
        // These two archives belong to the two "+" rows of Previous(); old.lzh has no "+" and gets
        // no file.
        WriteBytes(profile.dataDir + "/lzh/gone.lzh", "archive");
        WriteBytes(profile.dataDir + "/lzh/m00066.lzh", "archive");
    }
};

// Looks the record up by file name and returns one field of it. A missing record gives "<missing>"
// and not an empty string, since an empty State is a valid value: m00065.lzh has one after the
// update, while old.lzh has no record at all.
QString Field(const TOrvelDatabase& db, const QString& file, int field)
{
    const int i = db.Find(File, file.toStdString());
    return i < 0 ? QString("<missing>") : QString::fromStdString(std::string(db.GetRecord(i).GetField(field)));
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills a table, and the slot of
// the same name without the ending runs once for each row.
class UpdateFlowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, failed ones too, so that an
    // answer still waiting for a dialog does not carry over into the next run.
    void cleanup() { CancelPendingAnswers(); }
    void updateReplacesTheCatalogue();
    void failedUpdateChangesNothing_data();
    void failedUpdateChangesNothing();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void noFlowStartsInsideAnUpdate();
    void siteWithoutAListingChangesNothing();
    void muchSmallerCatalogueIsAskedFor_data();
    void muchSmallerCatalogueIsAskedFor();
    void firstStartLeadsToTheSiteSetting();
    void commandsAreRefusedWhileAFlowRuns_data();
    void commandsAreRefusedWhileAFlowRuns();
};

void UpdateFlowTest::updateReplacesTheCatalogue()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    auto window = StartWindow();
    QCOMPARE(window->Catalogue().DisplayDatabase().Count(), 3);
    // Attached after the window has started, so texts shown during the start are not in the list
    // compared below.
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));

    // The dialog object outlives its closing, so its result and labels can still be read here and
    // at the end of the test.
    QCOMPARE(window.downloadDatabase->result(), int(TDownloadDatabaseDialog::Ok));
    QStringList texts;
    for (const auto& args : status)
        texts << args.first().toString();
    QCOMPARE(texts, QStringList({"Updateing orvel database ...", "Now processing data. Wait for a while, please.",
                                 "Update Orvel database success."}));
    // What changed: every listed piece but m00066 is new; old.lzh is gone.
    QCOMPARE(status.last().at(1).toString(), QString("65 new pieces, 1 gone"));

    const TOrvelDatabase& master = window->Catalogue().MasterDatabase();
    // The 66 pieces the site lists (60 + 3 + 1 + 2) and gone.lzh, which is kept because it was
    // downloaded.
    QCOMPARE(master.Count(), 66 + 1);
    // Highest Number first; the downloaded piece that left the site stays.
    QCOMPARE(Files(master).mid(0, 3), QStringList({"gone.lzh", "m00066.lzh", "m00065.lzh"}));
    QCOMPARE(Files(master).last(), QString("m00001.lzh"));
    QCOMPARE(Field(master, "gone.lzh", State), QString("+"));
    // The site lists this piece too, yet the "+" from the old catalogue has to survive the merge.
    QCOMPARE(Field(master, "m00066.lzh", State), QString("+"));
    QCOMPARE(Field(master, "m00065.lzh", State), QString(""));
    QCOMPARE(Field(master, "old.lzh", State), QString("<missing>"));
    // Numbers fall from genre to genre in the order of kSiteRows: Popular's 60 rows take 66 to 7,
    // Movie's three 6 to 4, Television's one is 3, and Other has 2 and 1.
    QCOMPARE(Field(master, "m00066.lzh", Genre), QString("Popular"));
    QCOMPARE(Field(master, "m00007.lzh", Genre), QString("Popular")); // from the second page
    QCOMPARE(Field(master, "m00005.lzh", Genre), QString("Movie"));
    QCOMPARE(Field(master, "m00003.lzh", Genre), QString("Television"));
    QCOMPARE(Field(master, "m00001.lzh", Genre), QString("Other"));
    // Number is padded with blanks to four characters, as in "  66" in Previous().
    QCOMPARE(Field(master, "m00001.lzh", Number), QString("   1"));

    // The list shows it all, and both files hold the same bytes.
    QCOMPARE(window->Catalogue().DisplayDatabase().Count(), 67);
    QCOMPARE(Seam(window).ListModel()->rowCount(), 67);
    const std::string written = ReadBytes(s.profile.Catalogue());
    // Compares the file with the catalogue in memory, so the saved text and the one in use cannot
    // differ unnoticed.
    QCOMPARE(written, master.ToText());
    QCOMPARE(ReadBytes(s.profile.dataDir + "/orveldatabase.csv"), written);

    // The genre labels end with their bare names, every genre done.
    QCOMPARE(window.downloadDatabase->GenreLabels[0]->text(), QString("Popular"));
    QCOMPARE(window.downloadDatabase->MarkLabels[11]->text(), QString("v"));
}

void UpdateFlowTest::failedUpdateChangesNothing_data()
{
    QTest::addColumn<QStringList>("faults");
    // Takes four values: "never", "during", "at once" and "refused". The last presses nothing; it
    // makes the test put a port without a listener into the settings.
    QTest::addColumn<QString>("cancel"); // when the user presses Cancel
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("reason"); // how the reason begins; {site}: the site's address
    QTest::addColumn<QString>("settings");
    // The second page of the first genre fails.
    const QString page1 = "{site}db/database.cgi?did=data2&tid=list2&word=2&print=50&equal3=%82%6F;p=1";
    // A fault is a piece of the request address, "=" and what the site does with it. Pages count
    // from 0, so ";p=1" hits the second page, after the first has already arrived: data received
    // before the failure must not reach the catalogue.
    QTest::newRow("404") << QStringList{"--fault", ";p=1=404"} << "never" << int(TDownloadDatabaseDialog::Abort)
                         << "the site answered 404 Not Found for " + page1 << "";
    QTest::newRow("closed mid-body") << QStringList{"--fault", ";p=1=close"} << "never"
                                     << int(TDownloadDatabaseDialog::Abort) << "the answer was cut short after "
                                     << "";
    // The setting shortens the wait for a silent site to one second, which is also the "1 s" in
    // the expected reason.
    QTest::newRow("stalled") << QStringList{"--fault", ";p=1=stall"} << "never" << int(TDownloadDatabaseDialog::Abort)
                             << "no answer for 1 s"
                             << "[Network]\nStallSeconds=1\n";
    // The same stalled page without the short limit, so that the update is still waiting when
    // Cancel is pressed after 1.5 s. A limit below that would end it with Abort instead.
    QTest::newRow("cancelled") << QStringList{"--fault", ";p=1=stall"} << "during"
                               << int(TDownloadDatabaseDialog::Cancel) << "cancelled"
                               << "";
    // Before the task starts, 100 ms after the dialog opened.
    QTest::newRow("cancelled at once") << QStringList{} << "at once" << int(TDownloadDatabaseDialog::Cancel)
                                       << "cancelled"
                                       << "";
    // This pattern is in the address of every listing page, so the first request already fails and
    // no page arrives.
    QTest::newRow("site down") << QStringList{"--fault", "database.cgi=500"} << "never"
                               << int(TDownloadDatabaseDialog::Abort)
                               << "the site answered 500 Internal Server Error for {site}db/"
                               << "";
    QTest::newRow("refused") << QStringList{} << "refused" << int(TDownloadDatabaseDialog::Abort)
                             << "127.0.0.1:{port} refused the connection"
                             << "";
}

void UpdateFlowTest::failedUpdateChangesNothing()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, cancel);
    QFETCH(int, result);
    QFETCH(QString, reason);
    QFETCH(QString, settings);
    // Fetched for every row, but it goes into the settings in the "refused" row alone; the other
    // rows pass an empty address, which Setup turns into the local site's.
    const int unused = TLocalSite::UnusedPort();
    const std::string refusing = "http://127.0.0.1:" + std::to_string(unused) + "/";
    Setup s(faults, settings.toStdString(), cancel == "refused" ? refusing : std::string());
    QVERIFY(s.site.IsRunning());
    // The rows are written before the site and its port exist, so their placeholders are filled in
    // here.
    reason.replace("{site}", QString::fromStdString(s.site.BaseUrl())).replace("{port}", QString::number(unused));
    auto window = StartWindow();
    const std::string before = window->Catalogue().MasterDatabase().ToText();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    // Starts as true so that the check after the update passes in the rows that do not press
    // Cancel at once.
    bool early = true;
    // The answer merely starts a timer and returns, which lets the dialog's event loop carry on
    // loading until the click 1.5 s later.
    if (cancel == "during")
        AnswerModal(
            [&](QWidget*) { QTimer::singleShot(1500, [&] { window.downloadDatabase->CancelButton->click(); }); });
    if (cancel == "at once")
        AnswerModal([&](QWidget*) {
            // Read before the click, as it has to show that the job had not begun when Cancel was
            // pressed.
            early = !window.downloadDatabase->JobStarted();
            window.downloadDatabase->CancelButton->click();
        });

    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));

    QVERIFY(early);
    QCOMPARE(window.downloadDatabase->result(), result);
    // The opening text and the failure. A third would mean that the update got as far as
    // processing the data.
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.last().first().toString(), QString("Update Orvel database !!! FAILED !!!."));
    const QString detail = status.last().at(1).toString();
    // Compares the beginning only, because some reasons go on with details the row leaves out,
    // such as what follows "cut short after ". An empty reason would require an empty detail.
    QVERIFY2(reason.isEmpty() ? detail.isEmpty() : detail.startsWith(reason), qPrintable(detail));
    QCOMPARE(window->Catalogue().MasterDatabase().ToText(), before);
    QCOMPARE(window->Catalogue().DisplayDatabase().Count(), 3);
    QCOMPARE(ReadBytes(s.profile.Catalogue()), Previous());
    // Setup does not write this copy, so if it exists the failed update made it.
    QVERIFY(!QFileInfo::exists(s.profile.dataDir + "/orveldatabase.csv"));
    // No temporary file is left behind.
    QCOMPARE(QDir(s.profile.configDir).entryList(QDir::Files), QStringList({"orveldatabase.csv", "orvelplayer.ini"}));
}

void UpdateFlowTest::failedSaveChangesNothing_data()
{
    // Says how the data directory is made unwritable: "removed" deletes it, any other value takes
    // the read-only branch.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("data directory removed") << "removed"
                                            << "its folder does not exist";
    QTest::newRow("data directory read-only") << "read-only"
                                              << "read-only file system";
}

void UpdateFlowTest::failedSaveChangesNothing()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    Setup s;
    QVERIFY(s.site.IsRunning());
    // The last update's three files: the catalogue, its copy, its news.
    const QString copy = s.profile.dataDir + "/orveldatabase.csv";
    const QString news = s.profile.dataDir + "/orvelnewpieces.txt";
    // Both files are written before the window starts and before the folder is blocked. The news
    // file names m00066.lzh, which the last check expects to get back from NewPieces().
    WriteBytes(copy, Previous());
    WriteBytes(news, "m00066.lzh\n");
    auto window = StartWindow();
    const std::string before = window->Catalogue().MasterDatabase().ToText();
    // Declared outside the branch so that the guard lives until the test ends, past the checks;
    // inside the else block it would be gone before the update began. Being declared after the
    // Setup, it is also destroyed before the profile.
    std::optional<TReadOnlyFolder> readOnly;
    if (how == "removed") {
        QVERIFY(QDir(s.profile.dataDir).removeRecursively());
    } else {
        readOnly.emplace(s.profile.dataDir.toStdString());
        // Stops the test if the folder could not be made read-only, as the save would then succeed
        // and the failure below would have the wrong cause.
        QVERIFY2(readOnly->Problem().empty(), readOnly->Problem().c_str());
    }
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    QString box;
    // Arranged before the command is triggered, because the message box appears while the test
    // waits for the window to go idle. Its text ends up in box.
    CloseNextMessageBox(box);
    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));

    // The file and the system's reason, in the box and on the status line.
    const QString why = "cannot write " + copy + ": " + reason;
    QVERIFY2(box.contains(why), qPrintable(box));
    QCOMPARE(status.last().at(0).toString(), QString("Update Orvel database !!! FAILED !!!."));
    QCOMPARE(status.last().at(1).toString(), why);
    QCOMPARE(window->Catalogue().MasterDatabase().ToText(), before);
    // The download itself works here, so new data was at hand when the save failed; the list still
    // has to show the three old records and not the 67 of a finished update.
    QCOMPARE(window->Catalogue().DisplayDatabase().Count(), 3);
    // The three agree: each as the last update left it.
    QCOMPARE(ReadBytes(s.profile.Catalogue()), Previous());
    if (how == "removed") {
        // The failed save must not create the missing folder again.
        QVERIFY(!QFileInfo::exists(s.profile.dataDir));
    } else {
        QCOMPARE(ReadBytes(copy), Previous());
        QCOMPARE(ReadBytes(news), std::string("m00066.lzh\n"));
        // The exact list of names also catches a temporary file left beside the two.
        QCOMPARE(QDir(s.profile.dataDir).entryList(QDir::Files),
                 QStringList({"orveldatabase.csv", "orvelnewpieces.txt"}));
    }
    QCOMPARE(QDir(s.profile.configDir).entryList(QDir::Files), QStringList({"orveldatabase.csv", "orvelplayer.ini"}));
    // And Show new pieces still tells of the last update that was saved.
    QCOMPARE(window->Catalogue().NewPieces(), std::vector<std::string>{"m00066.lzh"});
}

void UpdateFlowTest::noFlowStartsInsideAnUpdate()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    // The dialog emits finished each time it closes, so these counts tell how many updates and
    // fetches ran, including any started from inside the first one.
    QSignalSpy updates(window.downloadDatabase.get(), &QDialog::finished);
    QSignalSpy fetches(window.downloadLzh.get(), &QDialog::finished);
    // After the dialog closed and before the catalogue is merged and saved,
    // pending events are processed.
    StartEveryFlowWhenStatusShown(window, "Now processing data. Wait for a while, please.");
    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));
    QCOMPARE(updates.count(), 1);
    QCOMPARE(fetches.count(), 0);
    // The three texts of one successful update; a flow started in between would add its own.
    QCOMPARE(status.count(), 3);
    QCOMPARE(status.last().first().toString(), QString("Update Orvel database success."));
    QCOMPARE(window->Catalogue().MasterDatabase().Count(), 67);
    // Looked at straight after the wait, while the closing of the window below is given time to
    // happen.
    QVERIFY(!Seam(window).Busy());
    // Quit waited for the update to end.
    QTRY_VERIFY(!window->isVisible());
}

void UpdateFlowTest::siteWithoutAListingChangesNothing()
{
    // A mistyped address, a portal or a maintenance page: every page is 200
    // and none holds the listing.
    Setup s({"--fault", "database.cgi=welcome"});
    QVERIFY(s.site.IsRunning());
    // Unlike the tests for a failed download, this one provides the copy beforehand, so it has to
    // remain byte for byte instead of staying absent.
    WriteBytes(s.profile.dataDir + "/orveldatabase.csv", Previous());
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));

    // Each request was answered, yet the dialog ends with Abort and not Ok. Accepting the empty
    // result would drop the pieces that are not downloaded.
    QCOMPARE(window.downloadDatabase->result(), int(TDownloadDatabaseDialog::Abort));
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.last().at(0).toString(), QString("Update Orvel database !!! FAILED !!!."));
    QCOMPARE(status.last().at(1).toString(), QString("the site's pages hold no catalogue listing"));
    QCOMPARE(window->Catalogue().MasterDatabase().Count(), 3);
    QCOMPARE(ReadBytes(s.profile.Catalogue()), Previous());
    QCOMPARE(ReadBytes(s.profile.dataDir + "/orveldatabase.csv"), Previous());
}

void UpdateFlowTest::muchSmallerCatalogueIsAskedFor_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("No keeps the catalogue") << false;
    QTest::newRow("Yes replaces it") << true;
}

void UpdateFlowTest::muchSmallerCatalogueIsAskedFor()
{
    QFETCH(bool, replace);
    // The catalogue knew 140 pieces; the site now lists 66 of them.
    std::string previous;
    // Counts down so that the file has the highest Number first, the order an updated catalogue
    // has too.
    for (int n = 140; n >= 1; --n) {
        char number[8];
        // Number 140 becomes " 140" and the file "m00140.lzh": four and ten characters, each with
        // its closing null within the buffer.
        std::snprintf(number, sizeof number, "%4d", n);
        char file[16];
        std::snprintf(file, sizeof file, "m%05d.lzh", n);
        // The State is empty, so no piece counts as downloaded and none of the 74 that left the
        // site is kept: a Yes has to give exactly 66 records.
        previous += CatalogueLine("", "piece", "Popular", number, file);
    }
    Setup s;
    QVERIFY(s.site.IsRunning());
    // Takes the place of the three rows written by Setup, and has to do so before the window
    // starts.
    s.profile.WriteCatalogue(previous);
    auto window = StartWindow();
    QCOMPARE(window->Catalogue().MasterDatabase().Count(), 140);
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    QString question;
    QString name;
    bool noByDefault = false;
    // The download dialog is modal too. Returning false passes over it, and the answer goes on
    // waiting for the message box.
    AnswerModalWhen([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        // Text, name and default button are copied before the click, since the click closes the
        // box.
        question = box->text();
        name = box->objectName();
        noByDefault = box->defaultButton() == box->button(QMessageBox::No);
        box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        return true;
    });
    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));

    QCOMPARE(name, QString("ReplaceCatalogueQuestion"));
    // Pressing Enter without reading must keep the larger catalogue.
    QVERIFY(noByDefault);
    QVERIFY2(question.contains("66 pieces") && question.contains("140"), qPrintable(question));
    if (replace) {
        QCOMPARE(status.last().at(0).toString(), QString("Update Orvel database success."));
        QCOMPARE(window->Catalogue().MasterDatabase().Count(), 66);
        QCOMPARE(ReadBytes(s.profile.Catalogue()), window->Catalogue().MasterDatabase().ToText());
    } else {
        QCOMPARE(status.last().at(0).toString(), QString("Update Orvel database !!! FAILED !!!."));
        // A No is reported as a failed update with the user's choice as the reason, and neither
        // memory nor files change.
        QCOMPARE(status.last().at(1).toString(), QString("you chose to keep your catalogue of 140 pieces"));
        QCOMPARE(window->Catalogue().MasterDatabase().Count(), 140);
        QCOMPARE(window->Catalogue().DisplayDatabase().Count(), 140);
        QCOMPARE(ReadBytes(s.profile.Catalogue()), previous);
        QVERIFY(!QFileInfo::exists(s.profile.dataDir + "/orveldatabase.csv"));
    }
}

void UpdateFlowTest::firstStartLeadsToTheSiteSetting()
{
    // A fresh profile points at the local demo site, which is not running.
    TTestProfile p;
    // Called without text, so the profile names no catalogue address and the window falls back on
    // its default, checked below. The test needs port 8642 of this machine to have no listener, or
    // the connection would not be refused.
    p.WriteSettings();
    auto window = StartWindow();
    QCOMPARE(Seam(window).CatalogueBaseUrl(), std::string("http://127.0.0.1:8642/"));
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    QString offer;
    QString siteShown;
    AnswerModalWhen([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Checks the object name as well, so another message box is not mistaken for the offer.
        if (!box || box->objectName() != "SiteOffer")
            return false;
        offer = box->text();
        // Its button opens the Site dialog.
        AnswerModal([&](QWidget* site) {
            // Reads the address from the edit field while the dialog is open, then rejects it, so
            // the setting is not changed.
            siteShown = site->objectName() + ": " + window.site->CatalogueUrlEdit->text();
            static_cast<QDialog*>(site)->reject();
        });
        // The button is found by its caption. The answer for the Site dialog is already arranged
        // at this point, because the click is what leads to that dialog.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Site ...")
                button->click();
        return true;
    });
    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));

    QCOMPARE(status.last().at(0).toString(), QString("Update Orvel database !!! FAILED !!!."));
    QCOMPARE(status.last().at(1).toString(), QString("127.0.0.1:8642 refused the connection"));
    // The offer and the Site dialog may come after the window has gone idle, so these checks retry
    // while events are processed instead of looking once.
    QTRY_VERIFY(!offer.isEmpty());
    QVERIFY2(offer.contains("demo site, http://127.0.0.1:8642/") && offer.contains("Option > Site ..."),
             qPrintable(offer));
    QTRY_COMPARE(siteShown, QString("SiteDialog: http://127.0.0.1:8642/"));
}

void UpdateFlowTest::commandsAreRefusedWhileAFlowRuns_data()
{
    QTest::addColumn<QString>("flow");
    QTest::newRow("update") << "update";
    QTest::newRow("fetch") << "fetch";
}

void UpdateFlowTest::commandsAreRefusedWhileAFlowRuns()
{
    QFETCH(QString, flow);
    Setup s;
    QVERIFY(s.site.IsRunning());
    // Written after Setup and before the window starts, and so repeats the catalogue address. The
    // selected file gives the forced fetch a piece to work on, and it is one that has an archive
    // on disk.
    s.profile.WriteSettings("[Site]\nCatalogueBaseUrl=" + s.site.BaseUrl() + "\nRankingBaseUrl=" + s.site.BaseUrl() +
                            "\n[PlayerForm]\nSelectedFileName=m00066.lzh\n");
    auto window = StartWindow();
    const TPlayerMenus& menus = Seam(window).Menus();
    window->activateWindow();
    // A key press sent later needs the list to have the focus, and a widget gets it only in the
    // active window.
    QApplication::setActiveWindow(window.form.get());
    Seam(window).List()->setFocus();
    // Sorted by title, so that a Restore would show itself.
    QHeaderView* header = Seam(window).List()->header();
    // Clicks 5 pixels inside the section's left edge at half the header's height. The position is
    // relative to the viewport, so it stays right when the header is scrolled.
    const auto clickHeader = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    clickHeader(2);
    // Kept for the end, when a fetch must have left the rows in this order.
    const QStringList order = Files(window->Catalogue().DisplayDatabase());
    QCOMPARE(Seam(window).SortColumn(), 2);

    // At the status line's text before the dialog, and inside the dialog,
    // the user tries what changes the list or opens a dialog.
    const QList<QAction*> dialogCommands = {menus.MusePathCommand,        menus.SiteCommand,
                                            menus.VersionCommand,         menus.SearchCommand,
                                            menus.RestoreDatabaseCommand, menus.RestoreDatabasePopupCommand};
    QStringList enabledDuring;
    int attempts = 0;
    const auto tryNow = [&] {
        ++attempts;
        // Commands found enabled are collected by name instead of failing here, because this runs
        // inside the flow's event loop; the list is compared once the flow is over.
        for (QAction* command : menus.CommandsIdleOnly() + QList<QAction*>{menus.SearchCommand})
            if (command->isEnabled())
                enabledDuring << command->objectName();
        if (header->sectionsClickable())
            enabledDuring << "header";
        // A header that took this click would sort by column 5, and the check for column 2 at the
        // end would fail.
        clickHeader(5);
        QTest::keyClick(Seam(window).List(), Qt::Key_R, Qt::ControlModifier);
        // Triggering a disabled action does nothing. One that was enabled would open its dialog,
        // which the watch below then notes and closes.
        for (QAction* command : dialogCommands)
            command->trigger();
    };
    // Run from the flow's own event loops, and never blocking the watch
    // below: a dialog opened here is closed by it.
    const auto tryEverything = [&] { QTimer::singleShot(0, this, [&] { tryNow(); }); };
    // Every dialog that opens is noted; the download dialog ends by itself,
    // any other is closed (it runs in an event loop of its own, nested in
    // whatever opened it).
    QStringList dialogsOpened;
    // The timer fires every 10 ms while the dialog is open; this flag limits the attempts inside
    // it to one.
    bool triedInDialog = false;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        // Noted once per name, however many ticks see the same dialog.
        if (!dialogsOpened.contains(modal->objectName()))
            dialogsOpened << modal->objectName();
        if (modal != window.downloadDatabase.get() && modal != window.downloadLzh.get())
            modal->reject();
        else if (!triedInDialog) {
            triedInDialog = true;
            tryEverything();
        }
    });
    watch.start();
    // The first text of each flow, shown before its dialog opens. Later texts do not match, so the
    // status line sets off one attempt.
    const QString before = flow == "update" ? "Updateing orvel database ..." : "Downloading Muse data file ...";
    connect(window.form.get(), &TOrvelPlayerForm::statusShown, this, [&](const QString& text) {
        if (text == before)
            tryEverything();
    });
    // The selected piece is on disk: the fetch is a forced one.
    (flow == "update" ? menus.UpdateDatabaseCommand : menus.ForceDownloadCommand)->trigger();
    QVERIFY(WaitForIdle(window));
    watch.stop();

    // One attempt from the status text and one from inside the dialog. Without this check the
    // empty list below could simply mean that nothing was tried.
    QCOMPARE(attempts, 2);
    QCOMPARE(enabledDuring, QStringList());
    // The flow's own dialog and no other: none of the triggered commands got through.
    QCOMPARE(dialogsOpened, QStringList({flow == "update" ? "DownloadDatabaseDialog" : "DownloadLzhDialog"}));
    QCOMPARE(Seam(window).SortColumn(), 2);
    // A successful update changes which pieces are listed, so the old order can be compared after
    // a fetch only.
    if (flow == "fetch")
        QCOMPARE(Files(window->Catalogue().DisplayDatabase()), order);
    // Idle again: everything but the search is there again.
    for (QAction* command : menus.CommandsIdleOnly())
        QVERIFY2(command->isEnabled(), qPrintable(command->objectName()));
    QVERIFY(!menus.SearchCommand->isEnabled());
    QVERIFY(header->sectionsClickable());
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its generated
// moc code has to be included here, after the class.
QTEST_MAIN(UpdateFlowTest)
#include "update_flow_test.moc"
