// Fetching every shown piece in the background, against the local site:
// what it fetches (judged by the site's own generator and the lhasa tool),
// what it leaves when pieces fail or the user cancels or quits, the new
// pieces an update brought, and a window that stays free meanwhile.

#include "app/forms/PlayerForm.h"
#include "app/forms/catalogue_list.h"
#include "app/flows/flow.h"
#include "app/forms/player_menus.h"
#include "update/forms/DlDataDlg.h"
#include "ui/job_status.h"

#include "support/core_test_support.h"
#include "support/local_site.h"
#include "support/site_reference.h"
#include "support/window_test_support.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvel;

namespace {

// Popular: m00006-m00004; Movie: m00003, m00002; Other: m00001.
const QString kGenreRows = "3,0,2,0,0,0,0,0,0,0,0,1";

struct Setup {
    TTestProfile profile;
    TLocalSite site;
    QTemporaryDir referenceDir;
    TSiteReference reference{referenceDir.path(), kGenreRows};

    explicit Setup(const QStringList& siteArguments = {})
        : site(QStringList{"--genre-rows", kGenreRows} + siteArguments)
    {
        profile.WriteSettings("[Site]\nCatalogueBaseUrl=" + site.BaseUrl() + "\nRankingBaseUrl=" + site.BaseUrl() +
                              "\n");
    }
    // The catalogue as an update from the site writes it, pieces 5 to 1.
    void WriteFivePieces() const
    {
        std::string text;
        for (int n = 5; n >= 1; --n)
            text += CatalogueLine("", "piece",
                                  n >= 4   ? "Popular"
                                  : n >= 2 ? "Movie"
                                           : "Other",
                                  QString("%1").arg(n, 4).toStdString(),
                                  QString("m%1.lzh").arg(n, 5, 10, QChar('0')).toStdString());
        profile.WriteCatalogue(text);
    }
    QString Lzh(const QString& file) const { return profile.dataDir + "/lzh/" + file; }
    QString Mus(const QString& file) const { return profile.dataDir + "/mus/" + QString(file).chopped(4); }

    // The piece is on disk as the site serves it and lhasa extracts it.
    bool Fetched(const QString& file)
    {
        return ReadBytes(Lzh(file)) == reference.Archive(file) && reference.ExtractedIn(file, Mus(file));
    }
    // Nothing of the piece is on disk.
    bool Absent(const QString& file) const { return !QFileInfo::exists(Lzh(file)) && !QFileInfo::exists(Mus(file)); }
};

QString Mark(const TTestWindow& window, const QString& file)
{
    const TOrvelDatabase& db = window->Catalogue().MasterDatabase();
    const int i = db.Find(File, file.toStdString());
    return i < 0 ? "<missing>" : QString::fromStdString(std::string(db.GetRecord(i).GetField(State)));
}

// Clicks the row of file, as the user does.
void ClickRow(const TTestWindow& window, const QString& file)
{
    const int row = window->Catalogue().DisplayDatabase().Find(File, file.toStdString());
    QVERIFY(row >= 0);
    auto* list = Seam(window).List();
    const QModelIndex index = Seam(window).ListModel()->index(row, 2);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// The main window active again (a closed question box leaves none active
// on the offscreen platform), for keys that go to the focus widget.
void Activate(const TTestWindow& window)
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
}

bool BatchRuns(const TTestWindow& window)
{
    return Seam(window).Runner().Background() != nullptr;
}

// Starts "Fetch shown pieces ..." with Ctrl+Shift+D and answers its question
// with Enter; the question's text.
QString FetchShownPieces(const TTestWindow& window)
{
    QString question;
    AnswerModal([&](QWidget* box) {
        question = box->objectName() + ": " + static_cast<QMessageBox*>(box)->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    Activate(window);
    QTest::keyClick(window.form.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    [&] {
        QTRY_VERIFY2(!question.isEmpty(),
                     qPrintable(Seam(window).Memo()->window()->findChild<QLabel*>("StatusText")->text()));
    }();
    return question;
}

// "Fetch 2 pieces (25 KB) ...": the sizes of files as the site's listing
// gives them, in KB rounded up.
QString SizeOf(const TSiteReference& reference, const QStringList& files)
{
    qint64 bytes = 0;
    for (const auto& piece : reference.Pieces())
        if (files.contains(piece.file))
            bytes += piece.size;
    return QString("%1 KB").arg((bytes + 1023) / 1024);
}

} // namespace

class BatchFetchTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CancelPendingAnswers(); }
    void newPiecesOfAGenreFetchedWhole();
    void failingPiecesDoNotStopTheRest();
    void aSiteThatStallsEndsTheBatch();
    void cancelInTheMiddle();
    void stopFromTheKeyboard_data();
    void stopFromTheKeyboard();
    void theWindowStaysFreeDuringABatch();
    void quitDuringABatchAsks();
    void aBatchThatEndsWhileQuitIsAskedStillQuits();
    void quitWhileTheBatchIsAskedForClosesAtOnce();
    void aQuestionAnsweredTwiceTakesTheFirstAnswer();
};

void BatchFetchTest::newPiecesOfAGenreFetchedWhole()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    // Known before: m00006 and m00001; the site adds 5 to 2.
    s.profile.WriteCatalogue(CatalogueLine("", "six", "Popular", "   6", "m00006.lzh") +
                             CatalogueLine("", "one", "Other", "   1", "m00001.lzh"));
    const QStringList added = {"m00005.lzh", "m00004.lzh", "m00003.lzh", "m00002.lzh"};
    {
        auto window = StartWindow();
        // Nothing new before the first update.
        QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
        Seam(window).Menus().ShowNewPiecesCommand->trigger();
        QCOMPARE(Texts(status), QStringList({"The last update brought no new piece."}));

        Seam(window).Menus().UpdateDatabaseCommand->trigger();
        QVERIFY(WaitForIdle(window));
        QCOMPARE(status.last().at(1).toString(), QString("4 new pieces, 0 gone"));
        // A click on "4 new" shows them, in the list's order.
        QTest::mouseClick(window->statusBar(), Qt::LeftButton);
        QCOMPARE(Files(window->Catalogue().DisplayDatabase()), added);
        QCOMPARE(Seam(window).ListModel()->rowCount(), 4);

        // The filter works on that view: the two new Popular pieces, not
        // m00006.
        QTest::keyClicks(Seam(window).Filter(), "Popular");
        const QStringList popular = {"m00005.lzh", "m00004.lzh"};
        QCOMPARE(Files(window->Catalogue().DisplayDatabase()), popular);
        QCOMPARE(FetchShownPieces(window), "FetchShownPiecesQuestion: Fetch 2 pieces (" + SizeOf(s.reference, popular) +
                                               ") that are not on disk yet?");
        QTRY_VERIFY_WITH_TIMEOUT(!BatchRuns(window), 60000);
        QCOMPARE(status.last().at(0).toString(), QString("Fetched 2 of 2 pieces"));
        for (const QString& file : popular) {
            QVERIFY2(s.Fetched(file), qPrintable(QString(file)));
            QCOMPARE(Mark(window, file), QString("+"));
        }
        for (const char* file : {"m00006.lzh", "m00003.lzh", "m00002.lzh", "m00001.lzh"})
            QVERIFY2(s.Absent(file), qPrintable(QString(file)));

        // Esc leaves the found new pieces for the whole catalogue; a sort
        // chosen on them stays.
        Activate(window);
        auto* header = Seam(window).List()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(Seam(window).SortColumn(), 2);
        Seam(window).Filter()->setFocus();
        QTest::keyClick(Seam(window).Filter(), Qt::Key_Escape);
        QCOMPARE(Seam(window).Filter()->text(), QString());
        QCOMPARE(window->Catalogue().DisplayDatabase().Count(), 6);
        QVERIFY(!window->Catalogue().ShowsNewPieces());
        QCOMPARE(Seam(window).SortColumn(), 2);
        QVERIFY(Seam(window).SortAscending());
    }
    // After a restart the same pieces are new, with their marks.
    {
        auto window = StartWindow();
        Seam(window).Menus().ShowNewPiecesCommand->trigger();
        QCOMPARE(Files(window->Catalogue().DisplayDatabase()), added);
        QCOMPARE(Mark(window, "m00005.lzh"), QString("+"));
        QCOMPARE(Mark(window, "m00003.lzh"), QString(""));
        // Esc in the empty find field shows the whole catalogue again, and
        // so does Restore database.
        Activate(window);
        Seam(window).Filter()->setFocus();
        QTest::keyClick(Seam(window).Filter(), Qt::Key_Escape);
        QCOMPARE(window->Catalogue().DisplayDatabase().Count(), 6);
        Seam(window).Menus().ShowNewPiecesCommand->trigger();
        QCOMPARE(window->Catalogue().DisplayDatabase().Count(), 4);
        Seam(window).Menus().RestoreDatabaseCommand->trigger();
        QCOMPARE(window->Catalogue().DisplayDatabase().Count(), 6);

        // An update that brings nothing new replaces them.
        Seam(window).Menus().UpdateDatabaseCommand->trigger();
        QVERIFY(WaitForIdle(window));
        QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
        Seam(window).Menus().ShowNewPiecesCommand->trigger();
        QCOMPARE(Texts(status), QStringList({"The last update brought no new piece."}));
        QCOMPARE(window->Catalogue().DisplayDatabase().Count(), 6);
    }
}

void BatchFetchTest::failingPiecesDoNotStopTheRest()
{
    // The ranking of m00004 is missing, m00002's links to another archive,
    // m00001's archive is cut off.
    Setup s({"--fault", "dl=4=404", "--fault", "dl=2=wronglink", "--fault", "m00001.lzh=close"});
    QVERIFY(s.site.IsRunning());
    s.WriteFivePieces();
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    // Their size is the catalogue's: 12,345 bytes each.
    QCOMPARE(FetchShownPieces(window),
             QString("FetchShownPiecesQuestion: Fetch 5 pieces (61 KB) that are not on disk yet?"));
    QTRY_VERIFY_WITH_TIMEOUT(!BatchRuns(window), 60000);
    QCOMPARE(status.last().at(0).toString(), QString("Fetched 2 of 5 pieces; 3 failed"));
    QVERIFY(s.Fetched("m00005.lzh"));
    QVERIFY(s.Fetched("m00003.lzh"));
    for (const char* file : {"m00004.lzh", "m00002.lzh", "m00001.lzh"}) {
        QVERIFY2(s.Absent(file), qPrintable(QString(file)));
        QCOMPARE(Mark(window, file), QString(""));
    }
    // A click on the line lists the failed pieces with their reasons.
    QString listed;
    AnswerModal([&](QWidget* box) {
        listed = box->objectName() + ": " + static_cast<QMessageBox*>(box)->informativeText();
        static_cast<QMessageBox*>(box)->close();
    });
    QTest::mouseClick(window->statusBar(), Qt::LeftButton);
    QTRY_VERIFY(!listed.isEmpty());
    const QString site = QString::fromStdString(s.site.BaseUrl());
    const QStringList lines = listed.split('\n');
    // Each with its title, as the catalogue written above gives it.
    const auto titled = [](const std::string& file) { return "piece (" + QString::fromStdString(file) + ")"; };
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], "BatchFailures: " + titled("m00004.lzh") + ": the site answered 404 Not Found for " + site +
                           "dlrank/dlranklog.cgi?dl=4");
    QCOMPARE(lines[1], titled("m00002.lzh") + ": the archive's link does not match the piece");
    QVERIFY2(lines[2].startsWith(titled("m00001.lzh") + ": the answer was cut short after "), qPrintable(lines[2]));
}

void BatchFetchTest::aSiteThatStallsEndsTheBatch()
{
    // Every archive stalls: the first ends the batch with its reason rather
    // than each piece failing after its own wait.
    Setup s({"--fault", "archives=stall"});
    QVERIFY(s.site.IsRunning());
    s.profile.WriteSettings("[Site]\nRankingBaseUrl=" + s.site.BaseUrl() + "\n[Network]\nStallSeconds=1\n");
    s.WriteFivePieces();
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    FetchShownPieces(window);
    QTRY_VERIFY_WITH_TIMEOUT(!BatchRuns(window), 30000);
    QCOMPARE(status.last().at(0).toString(), QString("Fetched 0 of 5 pieces; stopped"));
    QCOMPARE(status.last().at(1).toString(), QString("no answer for 1 s"));
    for (const char* file : {"m00005.lzh", "m00004.lzh", "m00003.lzh", "m00002.lzh", "m00001.lzh"}) {
        QVERIFY2(s.Absent(file), qPrintable(QString(file)));
        QCOMPARE(Mark(window, file), QString(""));
    }
}

void BatchFetchTest::cancelInTheMiddle()
{
    Setup s({"--delay-ms", "100"});
    QVERIFY(s.site.IsRunning());
    s.WriteFivePieces();
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    FetchShownPieces(window);
    // The status bar tells where the batch is; Cancel on the third piece,
    // once the batch has told that the second is stored (which happens while
    // the third is fetched): its mark says so.
    QProgressBar* bar = Seam(window).JobStatus()->Bar;
    QTRY_VERIFY_WITH_TIMEOUT(bar->format().startsWith("Fetching 3 of 5: m00003.lzh") && s.Fetched("m00004.lzh") &&
                                 Mark(window, "m00004.lzh") == "+",
                             30000);
    QVERIFY(bar->isVisible());
    QTest::mouseClick(Seam(window).JobStatus()->CancelButton, Qt::LeftButton);
    QTRY_VERIFY(!BatchRuns(window));
    QCOMPARE(status.last().at(0).toString(), QString("Fetched 2 of 5 pieces; cancelled"));
    QVERIFY(s.Fetched("m00005.lzh"));
    QVERIFY(s.Fetched("m00004.lzh"));
    QCOMPARE(Mark(window, "m00004.lzh"), QString("+"));
    for (const char* file : {"m00003.lzh", "m00002.lzh", "m00001.lzh"}) {
        QVERIFY2(s.Absent(file), qPrintable(QString(file)));
        QCOMPARE(Mark(window, file), QString(""));
    }
    // Nothing comes after the Cancel, for as long as the checks above
    // wait for what does come; a fetch of m00003 left running would have
    // been answered and stored well within it.
    const int shown = status.count();
    QTest::qWait(5000);
    QCOMPARE(status.count(), shown);
    QVERIFY(s.Absent("m00003.lzh"));
}

void BatchFetchTest::stopFromTheKeyboard_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+Shift+X") << "shortcut";
    QTest::newRow("Alt+D, T") << "menu";
    QTest::newRow("Tab to Cancel, Esc") << "cancel";
}

void BatchFetchTest::stopFromTheKeyboard()
{
    QFETCH(QString, how);
    Setup s({"--delay-ms", "100"});
    QVERIFY(s.site.IsRunning());
    s.WriteFivePieces();
    auto window = StartWindow();
    QAction* stop = Seam(window).Menus().StopFetchingCommand;
    QVERIFY(!stop->isEnabled());
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    FetchShownPieces(window);
    QTRY_VERIFY_WITH_TIMEOUT(Seam(window).JobStatus()->Bar->format().startsWith("Fetching 2 of 5"), 30000);
    QVERIFY(stop->isEnabled());
    Activate(window);
    Seam(window).List()->setFocus();
    if (how == "shortcut") {
        QTest::keyClick(Seam(window).List(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (how == "menu") {
        QTest::keyClick(window.form.get(), Qt::Key_D, Qt::AltModifier);
        auto* data = window->findChild<QMenu*>("DataMenu");
        QTRY_VERIFY(data->isVisible());
        QTest::keyClick(data, Qt::Key_T);
    } else {
        // The Cancel beside the bar is in the Tab order.
        QPushButton* cancel = Seam(window).JobStatus()->CancelButton;
        for (int i = 0; i < 10 && QApplication::focusWidget() != cancel; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cancel);
        QTest::keyClick(cancel, Qt::Key_Escape);
    }
    QTRY_VERIFY(!BatchRuns(window));
    QVERIFY2(status.last().at(0).toString().endsWith(" of 5 pieces; cancelled"),
             qPrintable(status.last().at(0).toString()));
    QVERIFY(!stop->isEnabled());
    QVERIFY(s.Fetched("m00005.lzh"));
    QVERIFY(s.Absent("m00001.lzh"));
}

void BatchFetchTest::theWindowStaysFreeDuringABatch()
{
    Setup s({"--delay-ms", "150"});
    QVERIFY(s.site.IsRunning());
    s.WriteFivePieces();
    // m00001 is on disk, with a text in Shift_JIS.
    QDir().mkpath(s.profile.dataDir + "/lzh");
    WriteBytes(s.Lzh("m00001.lzh"), s.reference.Archive("m00001.lzh"));
    QDir().mkpath(s.Mus("m00001.lzh"));
    WriteBytes(s.Mus("m00001.lzh") + "/readme.txt", "\x89\xb9\x8a\x79\r\n"); // 音楽
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    FetchShownPieces(window);
    QTRY_VERIFY(BatchRuns(window));
    Activate(window);

    // Browsing: a row and its text, a sort, the filter.
    ClickRow(window, "m00001.lzh");
    QTRY_COMPARE(Seam(window).Files()->Directory(), s.Mus("m00001.lzh"));
    Seam(window).Files()->setFocus();
    QTRY_VERIFY(Seam(window).Memo()->toPlainText().contains(QString::fromUtf8("音楽")));
    const int sortColumn = Seam(window).SortColumn() == 2 ? 3 : 2;
    QTest::mouseClick(Seam(window).List()->header()->viewport(), Qt::LeftButton, {},
                      QPoint(Seam(window).List()->header()->sectionViewportPosition(sortColumn) + 5, 5));
    QCOMPARE(Seam(window).SortColumn(), sortColumn);
    QTest::keyClicks(Seam(window).Filter(), "Movie");
    QCOMPARE(window->Catalogue().DisplayDatabase().Count(), 2);
    QVERIFY(BatchRuns(window));

    // Another update or fetch must wait, and the user is told why.
    status.clear();
    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    ClickRow(window, "m00002.lzh");
    Seam(window).List()->setFocus();
    QTest::keyClick(Seam(window).List(), Qt::Key_Return);
    Seam(window).Menus().ForceExtractCommand->trigger();
    const QStringList refused = Texts(status);
    QCOMPARE(refused.size(), 3);
    for (const QString& text : refused)
        QVERIFY2(text.startsWith("Fetching the shown pieces (") &&
                     text.endsWith("): update, fetch or extract once that has ended, or cancel it."),
                 qPrintable(text));
    QVERIFY(!window.downloadDatabase->isVisible());

    // The batch took its list when it started: all four, whatever is shown.
    QTRY_VERIFY_WITH_TIMEOUT(!BatchRuns(window), 60000);
    QCOMPARE(status.last().at(0).toString(), QString("Fetched 4 of 4 pieces"));
    for (const char* file : {"m00005.lzh", "m00004.lzh", "m00003.lzh", "m00002.lzh"})
        QVERIFY2(s.Fetched(file), qPrintable(QString(file)));
}

void BatchFetchTest::quitDuringABatchAsks()
{
    Setup s({"--delay-ms", "100"});
    QVERIFY(s.site.IsRunning());
    s.WriteFivePieces();
    auto window = StartWindow();
    FetchShownPieces(window);
    QTRY_VERIFY_WITH_TIMEOUT(Seam(window).JobStatus()->Bar->format().startsWith("Fetching 2 of 5"), 30000);

    // No (File > Quit): the batch goes on.
    QString asked;
    AnswerModal([&](QWidget* box) {
        asked = box->objectName();
        QTest::keyClick(box, Qt::Key_N);
    });
    Seam(window).Menus().QuitCommand->trigger();
    QTRY_COMPARE(asked, QString("StopBatchQuestion"));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(window->isVisible());
    QVERIFY(BatchRuns(window));

    // Yes: the batch stops, the window closes; the pieces done stay, the
    // one under way leaves nothing.
    asked.clear();
    AnswerModal([&](QWidget* box) {
        asked = box->objectName();
        QTest::keyClick(box, Qt::Key_Return);
    });
    window->close();
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(asked, QString("StopBatchQuestion"));
    QVERIFY(!BatchRuns(window));
    QCOMPARE(window->findChildren<QMessageBox*>("StopBatchQuestion").size(), 0);
    QVERIFY(s.Fetched("m00005.lzh"));
    int fetched = 0;
    for (const char* file : {"m00004.lzh", "m00003.lzh", "m00002.lzh", "m00001.lzh"}) {
        if (s.Fetched(file))
            ++fetched;
        else
            QVERIFY2(s.Absent(file), qPrintable(QString(file)));
    }
    QVERIFY(fetched < 4);
}

void BatchFetchTest::quitWhileTheBatchIsAskedForClosesAtOnce()
{
    Setup s;
    QVERIFY(s.site.IsRunning());
    s.WriteFivePieces();
    auto window = StartWindow();
    QPointer<QMessageBox> question;
    AnswerModal([&](QWidget* box) { question = qobject_cast<QMessageBox*>(box); });
    Activate(window);
    QTest::keyClick(window.form.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(question);
    window->close();
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(!BatchRuns(window));
    QVERIFY(window->findChildren<QMessageBox*>("StopBatchQuestion").isEmpty());
    QVERIFY(s.Absent("m00005.lzh"));
}

void BatchFetchTest::aBatchThatEndsWhileQuitIsAskedStillQuits()
{
    Setup s({"--delay-ms", "100"});
    QVERIFY(s.site.IsRunning());
    s.WriteFivePieces();
    auto window = StartWindow();
    FetchShownPieces(window);
    QTRY_VERIFY(BatchRuns(window));
    // The question stays open; a second Quit asks nothing more.
    QPointer<QMessageBox> question;
    AnswerModal([&](QWidget* box) { question = qobject_cast<QMessageBox*>(box); });
    window->close();
    QTRY_VERIFY(question);
    QCOMPARE(question->objectName(), QString("StopBatchQuestion"));
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!BatchRuns(window), 60000);
    QCOMPARE(window->findChildren<QMessageBox*>("StopBatchQuestion").size(), 1);
    for (const char* file : {"m00005.lzh", "m00004.lzh", "m00003.lzh", "m00002.lzh", "m00001.lzh"})
        QVERIFY2(s.Fetched(file), file);
    // Yes once it has ended: the window closes all the same.
    QTest::keyClick(question, Qt::Key_Return);
    QTRY_VERIFY(!window->isVisible());
}

void BatchFetchTest::aQuestionAnsweredTwiceTakesTheFirstAnswer()
{
    // Y clicks Yes a moment after the key; an Esc in that moment closes the
    // box first, and the box still finishes a second time before it goes.
    Setup s;
    QVERIFY(s.site.IsRunning());
    s.WriteFivePieces();
    auto window = StartWindow();
    for (const bool yesFirst : {false, true}) {
        bool asked = false;
        AnswerModal([&](QWidget* box) {
            asked = true;
            auto* question = static_cast<QMessageBox*>(box);
            question->done(yesFirst ? QMessageBox::Yes : QMessageBox::No);
            question->done(yesFirst ? QMessageBox::No : QMessageBox::Yes);
        });
        Activate(window);
        QTest::keyClick(window.form.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(asked);
        // Both answers were given inside that key's handling.
        QCOMPARE(BatchRuns(window), yesFirst);
        QCOMPARE(Seam(window).JobStatus()->isVisible(), yesFirst);
        QVERIFY(!Seam(window).Runner().IsBusy());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!BatchRuns(window), 60000);
    for (const char* file : {"m00005.lzh", "m00004.lzh", "m00003.lzh", "m00002.lzh", "m00001.lzh"})
        QVERIFY2(s.Fetched(file), file);
}

QTEST_MAIN(BatchFetchTest)
#include "batch_fetch_test.moc"
