#include "update/forms/DlDataDlg.h"

#include "support/window_test_support.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace orvel;

namespace {

// A job that does nothing by itself: the test sends its signals.
class TSilentUpdateJob : public TUpdateJob {
public:
    TSilentUpdateJob() : TUpdateJob("http://127.0.0.1:1/") {}

protected:
    void Run() override {}
};

} // namespace

class UpdateDialogTest : public QObject {
    Q_OBJECT
private slots:
    void pagesAreShownAsTheyArriveAndTheBytesOnTheTicks();
    void aOnePageGenreIsPaintedWhileItsPageIsParsed();
};

// A page that arrives shows its bytes and "(Parsing ...)" at once, while
// it is parsed; the display timer's ticks show the bytes so far. A genre's
// end shows at once.
void UpdateDialogTest::pagesAreShownAsTheyArriveAndTheBytesOnTheTicks()
{
    TDownloadDatabaseDialog dialog;
    TSilentUpdateJob job;
    dialog.Execute(job);
    QLabel* popular = dialog.GenreLabels[0];
    QLabel* classical = dialog.GenreLabels[1];
    const auto tick = [&] { QVERIFY(QMetaObject::invokeMethod(dialog.DisplayTimer, "timeout")); };

    emit job.genreStarted(0);
    QCOMPARE(dialog.MarkLabels[0]->text(), QString(">"));
    QCOMPARE(popular->text(), QString("Popular (0 bytes)"));
    QVERIFY(dialog.DisplayTimer->isActive());
    QCOMPARE(dialog.DisplayTimer->interval(), 500);

    emit job.pageArrived(0, 25000);
    QCOMPARE(popular->text(), QString("Popular (25,000 bytes) (Parsing ...)"));
    emit job.pageArrived(0, 51234);
    QCOMPARE(popular->text(), QString("Popular (51,234 bytes) (Parsing ...)"));
    // The next page is on its way: the job's own count (none for this job).
    tick();
    QCOMPARE(popular->text(), QString("Popular (0 bytes)"));

    emit job.pageArrived(0, 76000);
    emit job.genreDone(0);
    QCOMPARE(dialog.MarkLabels[0]->text(), QString("v"));
    QCOMPARE(popular->text(), QString("Popular"));
    QVERIFY(!dialog.DisplayTimer->isActive());

    emit job.genreStarted(1);
    QCOMPARE(classical->text(), QString("Classical (0 bytes)"));
    emit job.pageArrived(1, 999);
    QCOMPARE(classical->text(), QString("Classical (999 bytes) (Parsing ...)"));
    QCOMPARE(popular->text(), QString("Popular"));
    job.Cancel();
}

// Notes the texts a label is painted with.
class TPaintedTexts : public QObject {
public:
    explicit TPaintedTexts(QLabel& label) : label_(label) { label.installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &label_ && event->type() == QEvent::Paint)
            texts << label_.text();
        return false;
    }

private:
    QLabel& label_;
};

// A genre of one page arrives, is parsed and is done in one go, on the
// window's thread, before the event loop turns: "(Parsing ...)" is painted
// all the same, for every genre's first page.
void UpdateDialogTest::aOnePageGenreIsPaintedWhileItsPageIsParsed()
{
    TDownloadDatabaseDialog dialog;
    TSilentUpdateJob job;
    dialog.Execute(job);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TPaintedTexts popular(*dialog.GenreLabels[0]);
    TPaintedTexts classical(*dialog.GenreLabels[1]);
    for (int genre : {0, 1}) {
        emit job.genreStarted(genre);
        emit job.pageArrived(genre, 4321);
        emit job.genreDone(genre);
    }
    QVERIFY2(popular.texts.contains("Popular (4,321 bytes) (Parsing ...)"), qPrintable(popular.texts.join("|")));
    QVERIFY2(classical.texts.contains("Classical (4,321 bytes) (Parsing ...)"), qPrintable(classical.texts.join("|")));
    job.Cancel();
}

QTEST_MAIN(UpdateDialogTest)
#include "update_dialog_test.moc"
