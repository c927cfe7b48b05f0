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
    void pagesAreShownOnTheDisplayTimersTicks();
};

// A page changes no label when it arrives: the display timer's next tick
// shows the last page that arrived since the tick before, with its bytes
// and "(Parsing ...)"; a tick with no page since shows the bytes so far. A
// genre's end shows at once and drops a page its tick has not shown.
void UpdateDialogTest::pagesAreShownOnTheDisplayTimersTicks()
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
    emit job.pageArrived(0, 51234);
    QCOMPARE(popular->text(), QString("Popular (0 bytes)"));
    tick();
    QCOMPARE(popular->text(), QString("Popular (51,234 bytes) (Parsing ...)"));
    // Nothing arrived since: the job's own count (none for this job).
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
    tick();
    QCOMPARE(classical->text(), QString("Classical (999 bytes) (Parsing ...)"));
    QCOMPARE(popular->text(), QString("Popular"));
    job.Cancel();
}

QTEST_MAIN(UpdateDialogTest)
#include "update_dialog_test.moc"
