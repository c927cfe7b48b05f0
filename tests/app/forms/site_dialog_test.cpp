/*
 * Drives the Site dialog through the real main window and checks what reaches the window, the ini
 * file and the later network flows. A test writes a profile, starts a window on it, arms an answer
 * and then triggers the menu command that opens the modal dialog. The answer has to be armed
 * first, because it runs while that trigger call is still waiting for the dialog to close. What
 * the dialog showed comes back in an Answer, which the test compares after the trigger returns.
 * The network tests use local sites and wait for the window to be idle before they read results.
 */
#include "app/forms/PlayerForm.h"
#include "app/forms/SiteDlg.h"
#include "fetch/forms/DlLzhDlg.h"
#include "update/forms/DlDataDlg.h"

#include "base/ini_file.h"
#include "support/local_site.h"
#include "support/window_test_support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace orvel;

namespace {

// Both addresses start with this value. No row of the data table types it, so a wrongly kept or
// wrongly refused entry shows in the comparisons.
const std::string kStored = "http://127.0.0.1:1/";

// The Site dialog: the values to type, and how the user leaves it.
struct Answer {
    QString catalogue;
    QString ranking;
    QString how = "ok"; // "ok", "cancel", "escape"
    // What the dialog showed after OK, when it stayed open.
    QString catalogueProblem;
    QString rankingProblem;
    // Stays false for "cancel" and "escape", whose branches return before it is set.
    bool stayedOpen = false;
};

// Only arms the answer; call it before triggering SiteCommand. The lambda holds references to both
// arguments, so they must live until the dialog has closed.
void AnswerSiteDialog(TSiteDialog& dialog, Answer& answer)
{
    AnswerModal([&dialog, &answer](QWidget*) {
        dialog.CatalogueUrlEdit->setText(answer.catalogue);
        dialog.RankingUrlEdit->setText(answer.ranking);
        if (answer.how == "cancel") {
            dialog.CancelButton->click();
            return;
        }
        if (answer.how == "escape") {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return;
        }
        dialog.OkButton->click();
        // The click has been handled when it returns, so a dialog still visible here has refused
        // the input. The problem labels are read before the dialog is closed.
        answer.stayedOpen = dialog.isVisible();
        answer.catalogueProblem = dialog.CatalogueUrlProblem->text();
        answer.rankingProblem = dialog.RankingUrlProblem->text();
        // A refused dialog must still be closed, or its modal loop would keep the trigger call in
        // the test from returning.
        if (dialog.isVisible())
            dialog.reject();
    });
}

TIniFile Settings(const TTestProfile& p)
{
    return TIniFile(p.Ini().toStdString());
}

} // namespace

// Qt Test runs the private slots as tests, and feeds goodAndBadAddresses from the slot of the same
// name ending in _data, once for each row.
class SiteDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row. A failed check returns early from a test, and an
    // answer left armed could then act on the next test's dialog with dead references.
    void cleanup() { CancelPendingAnswers(); }
    void form();
    void goodAndBadAddresses_data();
    void goodAndBadAddresses();
    void nextUpdateGoesToTheNewSite();
    void keepsItsPosition();
    void unusableStoredAddressIsReportedAndNotUsed();
};

void SiteDialogTest::form()
{
    TSiteDialog dialog;
    VerifyFixedDialogFrame(dialog, "SiteDialog", "Site - OrvelPlayer", QSize(440, 216));
    QVERIFY(dialog.OkButton->isDefault());
}

void SiteDialogTest::goodAndBadAddresses_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("ranking");
    // Cancel and escape rows also expect no problem text, so this column is what separates them
    // from rows that are saved.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("catalogueProblem"); // empty for both: taken and saved
    QTest::addColumn<QString>("rankingProblem");
    QTest::newRow("both good") << "https://www.example.jp/"
                               << "http://dl.example.jp:8080/music/"
                               << "ok"
                               << ""
                               << "";
    // The brackets separate the colons of the address from the colon before the port.
    QTest::newRow("IPv6 addresses in brackets") << "http://[::1]:8080/"
                                                << "https://[2001:db8::7]/music/"
                                                << "ok"
                                                << ""
                                                << "";
    QTest::newRow("blanks around are dropped") << "  http://a.example.jp/ "
                                               << "http://b.example.jp/"
                                               << "ok"
                                               << ""
                                               << "";
    // One bad address blocks both: the good ranking address must not be saved either.
    QTest::newRow("catalogue without the final /") << "http://a.example.jp"
                                                   << "http://b.example.jp/"
                                                   << "ok"
                                                   << "It must end with /."
                                                   << "";
    // One press of OK must report both fields, not stop at the first. The second address has
    // nothing between its second and third slash, so its host is empty.
    QTest::newRow("both bad, both said") << "ftp://a.example.jp/"
                                         << "http:///x/"
                                         << "ok"
                                         << "It must begin with http:// or https://."
                                         << "It must name a host, as in http://www.example.jp/.";
    // Both addresses here are good, so only the way of leaving can keep them from being saved.
    QTest::newRow("cancel") << "http://a.example.jp/"
                            << "http://b.example.jp/"
                            << "cancel"
                            << ""
                            << "";
    QTest::newRow("escape") << "http://a.example.jp/"
                            << "http://b.example.jp/"
                            << "escape"
                            << ""
                            << "";
}

void SiteDialogTest::goodAndBadAddresses()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, ranking);
    QFETCH(QString, how);
    QFETCH(QString, catalogueProblem);
    QFETCH(QString, rankingProblem);
    TTestProfile p;
    p.WriteSettings("[Site]\nCatalogueBaseUrl=" + kStored + "\nRankingBaseUrl=" + kStored + "\n[Other]\nkeep=1\n");
    auto window = StartWindow();
    // Read after start-up, so that anything start-up itself writes does not count as a change made
    // by the dialog.
    const std::string before = ReadBytes(p.Ini());
    Answer answer;
    answer.catalogue = catalogue;
    answer.ranking = ranking;
    answer.how = how;
    AnswerSiteDialog(*window.site, answer);
    Seam(window).Menus().SiteCommand->trigger();

    const bool taken = how == "ok" && catalogueProblem.isEmpty() && rankingProblem.isEmpty();
    QCOMPARE(answer.catalogueProblem, catalogueProblem);
    QCOMPARE(answer.rankingProblem, rankingProblem);
    // With "ok" and one problem, taken is false and the dialog must have stayed open; with
    // "cancel", taken is false too, but it must not have.
    QCOMPARE(answer.stayedOpen, how == "ok" && !taken);
    if (!taken) {
        // Nothing is kept: neither in the window nor in the file.
        QCOMPARE(Seam(window).CatalogueBaseUrl(), kStored);
        QCOMPARE(Seam(window).RankingBaseUrl(), kStored);
        // Comparing the bytes also catches a rewrite that leaves the two addresses alone but
        // alters something else.
        QCOMPARE(ReadBytes(p.Ini()), before);
        return;
    }
    QCOMPARE(Seam(window).CatalogueBaseUrl(), catalogue.trimmed().toStdString());
    QCOMPARE(Seam(window).RankingBaseUrl(), ranking.trimmed().toStdString());
    // Saved at once, and the rest of the file kept.
    QCOMPARE(Settings(p).ReadString("Site", "CatalogueBaseUrl", ""), catalogue.trimmed().toStdString());
    QCOMPARE(Settings(p).ReadString("Site", "RankingBaseUrl", ""), ranking.trimmed().toStdString());
    QCOMPARE(Settings(p).ReadString("Other", "keep", ""), std::string("1"));
    QCOMPARE(Settings(p).ReadString("orvelplayer", "DataDir", ""), p.dataDir.toStdString());
}

void SiteDialogTest::nextUpdateGoesToTheNewSite()
{
    // Two sites, told apart by their catalogues: 3 pieces and 5.
    TLocalSite first({"--genre-rows", "3,0,0,0,0,0,0,0,0,0,0,0"});
    TLocalSite second({"--genre-rows", "0,5,0,0,0,0,0,0,0,0,0,0"});
    QVERIFY(first.IsRunning() && second.IsRunning());
    TTestProfile p;
    // Both addresses start at the first site, so only the dialog can send the second update
    // elsewhere.
    p.WriteSettings("[Site]\nCatalogueBaseUrl=" + first.BaseUrl() + "\nRankingBaseUrl=" + first.BaseUrl() + "\n");
    auto window = StartWindow();
    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));
    QCOMPARE(window->Catalogue().MasterDatabase().Count(), 3);

    Answer answer;
    answer.catalogue = answer.ranking = QString::fromStdString(second.BaseUrl());
    AnswerSiteDialog(*window.site, answer);
    Seam(window).Menus().SiteCommand->trigger();
    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));
    // 5 and not 8: the new catalogue replaces the 3 earlier records.
    QCOMPARE(window->Catalogue().MasterDatabase().Count(), 5);
    QCOMPARE(window->Catalogue().MasterDatabase().GetRecord(0).GetField(Genre), std::string_view("Classical"));

    // The fetch goes there too: the second site's piece 5 downloads.
    window->SelectByFileName("m00005.lzh");
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    Seam(window).Menus().DownloadAndExtractPopupCommand->trigger();
    QVERIFY(WaitForIdle(window));
    // The result is the second status emitted. If there were fewer, value() would give an empty
    // string and a failed comparison instead of an out-of-range access.
    QCOMPARE(status.value(1).value(0).toString(), QString("Download m00005.lzh success."));
}

void SiteDialogTest::keepsItsPosition()
{
    TTestProfile p;
    p.WriteSettings("[SiteDialog]\nLeft=33\nTop=44\n");
    auto window = StartWindow();
    QCOMPARE(window.site->pos(), QPoint(33, 44));
    // All four numbers differ, so a stale position or swapped coordinates would fail the checks
    // below.
    window.site->move(55, 66);
    window.site->FormDestroy();
    QCOMPARE(Settings(p).ReadInteger("SiteDialog", "Left", 0), 55);
    QCOMPARE(Settings(p).ReadInteger("SiteDialog", "Top", 0), 66);
}

void SiteDialogTest::unusableStoredAddressIsReportedAndNotUsed()
{
    // Edited by hand: no scheme, and a port that is no port.
    TTestProfile p;
    p.WriteSettings("[Site]\nCatalogueBaseUrl=127.0.0.1:18642/\nRankingBaseUrl=http://127.0.0.1:99999/\n");
    // The download command needs a piece to act on; this one is selected once the catalogue is
    // loaded.
    p.WriteCatalogue(CatalogueLine("", "a", "Game", "   1", "a.lzh"));
    QString report;
    // Armed before the window starts, because the report appears during start-up. Both addresses
    // are expected in a single message, with a blank line between them.
    CloseNextMessageBox(report);
    auto window = StartWindow();
    QCOMPARE(report, QString("The site address 127.0.0.1:18642/ in orvelplayer.ini is not usable: it must begin with "
                             "http:// or https://; set it in Option > Site ...\n\n"
                             "The site address http://127.0.0.1:99999/ in orvelplayer.ini is not usable: its port "
                             "must be a number from 1 to 65535; set it in Option > Site ..."));

    // Neither flow sends a request; each says why.
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    QSignalSpy dialogs(window.downloadDatabase.get(), &QDialog::finished);
    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));
    Seam(window).Menus().DownloadAndExtractPopupCommand->trigger();
    QVERIFY(WaitForIdle(window));
    QCOMPARE(dialogs.count(), 0);
    // One status for each refused command. The update names the catalogue address and the download
    // names the ranking address, so each flow checks the one it uses.
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.at(0).at(0).toString(), QString("Update Orvel database !!! FAILED !!!."));
    QCOMPARE(status.at(0).at(1).toString(), QString("the site address 127.0.0.1:18642/ is not usable: it must begin "
                                                    "with http:// or https://; set it in Option > Site ..."));
    QCOMPARE(status.at(1).at(0).toString(), QString("Download a.lzh !!! FAILED !!!."));
    QVERIFY(status.at(1).at(1).toString().startsWith("the site address http://127.0.0.1:99999/ is not usable"));
    QVERIFY(!window.downloadLzh->isVisible());

    // The Site dialog shows them to be mended; the file keeps them as they are.
    QString shown;
    WhenModal([&](QDialog&) { shown = window.site->CatalogueUrlEdit->text(); });
    Seam(window).Menus().SiteCommand->trigger();
    QCOMPARE(shown, QString("127.0.0.1:18642/"));
    // Closing is run by hand, so the check that follows sees the file after it.
    window->FormDestroy();
    QCOMPARE(Settings(p).ReadString("Site", "CatalogueBaseUrl", ""), std::string("127.0.0.1:18642/"));

    // Once: good addresses are not reported.
    p.WriteSettings();
    QString none;
    CloseNextMessageBox(none);
    auto again = StartWindow();
    // The report would have come in the start-up tick, before the catalogue
    // is loaded: with its row selected, that moment has passed.
    QCOMPARE(again->SelectedFileName(), std::string("a.lzh"));
    // The expected case leaves the box catcher unused, and it still refers to a local string, so
    // it is dropped before the test ends.
    CancelPendingAnswers();
    QCOMPARE(none, QString());
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(SiteDialogTest)
#include "site_dialog_test.moc"
