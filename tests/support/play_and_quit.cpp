/*
 * Runs the player in a second process, a new start of the test program itself, and reports how it
 * ended. RunPlayAndQuit passes the settings through environment variables; in the new process
 * PlayAndQuitWhenAsked finds them, hands them to RunProgram and exits with its result. The two
 * sides share only those variables, the output pipes, the exit code and the counter file, whose
 * lines show how far playing has come.
 */
#include "play_and_quit.h"

#include "window_test_support.h"

#include "app/forms/PlayerForm.h"
#include "app/forms/SiteDlg.h"
#include "catalogue/forms/SearchDlg.h"
#include "fetch/forms/DlLzhDlg.h"
#include "ui/error_report.h"
#include "update/forms/DlDataDlg.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>

using namespace orvel;

namespace {

// The program's part, handed over in its environment.
const char* const ScoreVariable = "ORVEL_PLAY_AND_QUIT_SCORE";
const char* const CounterVariable = "ORVEL_PLAY_AND_QUIT_COUNTER";
const char* const LinesVariable = "ORVEL_PLAY_AND_QUIT_LINES";
const char* const HeldOpenVariable = "ORVEL_PLAY_AND_QUIT_HELD_OPEN";
const char* const WaitVariable = "ORVEL_PLAY_AND_QUIT_WAIT_MS";

// Returns what the event loop returned, or 2 when start-up was cancelled, 3 when the counter did
// not reach the wanted lines in time, and 4 when the file to hold open could not be opened.
int RunProgram(const TPlayAndQuit& play)
{
    int argc = 1;
    char name[] = "orvelplayer";
    char* argv[] = {name, nullptr};
    TOrvelApplication app(argc, argv);
    // The descriptor is not stored, so the file stays open until this process ends.
    if (!play.heldOpen.isEmpty() && ::open(QFile::encodeName(play.heldOpen).constData(), O_RDONLY) < 0)
        return 4;

    TTestWindow window = StartWindow();
    if (window->StartupCancelled())
        return 2;
    QObject::connect(window.form.get(), &TOrvelPlayerForm::statusShown, [](const QString& text) {
        std::printf("%s\n", text.toUtf8().constData());
        // Output to a pipe is buffered in blocks; without the flush, a killed process would lose
        // the statuses it had shown.
        std::fflush(stdout);
    });
    TFileListBox* files = Seam(window).Files();
    files->setFocus();
    for (int i = 0; i < 100 && files->FileName() != play.score; ++i)
        QTest::keyClick(files, Qt::Key_Down);
    Seam(window).Menus().PlayCommand->trigger();

    bool written = false;
    QElapsedTimer waited;
    waited.start();
    QTimer watch;
    watch.setInterval(50);
    // Quits as soon as the counter has enough lines, or when waitMs has passed; in the second case
    // written stays false.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        written = LineCount(play.counter) >= play.lines;
        if (!written && waited.elapsed() < play.waitMs)
            return;
        watch.stop();
        Seam(window).Menus().QuitCommand->trigger();
    });
    watch.start();
    const int result = QApplication::exec();

    // The shut-down, as main() does it.
    RunReported([&] { window->FormDestroy(); });
    RunReported([&] { window.downloadDatabase->FormDestroy(); });
    RunReported([&] { window.downloadLzh->FormDestroy(); });
    RunReported([&] { window.search->FormDestroy(); });
    RunReported([&] { window.site->FormDestroy(); });
    return written ? result : 3;
}

} // namespace

TPlayAndQuitRun RunPlayAndQuit(const TPlayAndQuit& play, int timeoutMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This variable also tells the new process to act as the player instead of running tests.
    environment.insert(ScoreVariable, play.score);
    environment.insert(CounterVariable, play.counter);
    environment.insert(LinesVariable, QString::number(play.lines));
    environment.insert(HeldOpenVariable, play.heldOpen);
    environment.insert(WaitVariable, QString::number(play.waitMs));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProgram(QCoreApplication::applicationFilePath());
    program.start();
    TPlayAndQuitRun run;
    run.ended = program.waitForFinished(timeoutMs);
    if (!run.ended) {
        program.kill();
        // The killed process must be waited for before its exit code and status are read.
        program.waitForFinished();
    }
    run.exitCode = program.exitCode();
    run.exitStatus = program.exitStatus();
    run.statuses = QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(program.readAllStandardError());
    return run;
}

void PlayAndQuitWhenAsked()
{
    if (!qEnvironmentVariableIsSet(ScoreVariable))
        return;
    TPlayAndQuit play;
    play.score = qEnvironmentVariable(ScoreVariable);
    play.counter = qEnvironmentVariable(CounterVariable);
    play.lines = qEnvironmentVariableIntValue(LinesVariable);
    play.heldOpen = qEnvironmentVariable(HeldOpenVariable);
    play.waitMs = qEnvironmentVariableIntValue(WaitVariable);
    std::exit(RunProgram(play));
}

int LineCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<int>(file.readAll().count('\n'));
}

// An empty result means that playing went on. With 40 lines at first, 45 after the wait pass,
// while 44 return the message.
QString PlaysOn(const QString& counter)
{
    const int atQuit = LineCount(counter);
    QTest::qWait(2500);
    const int later = LineCount(counter);
    if (later >= atQuit + 5)
        return {};
    return QStringLiteral("%1 ticks when the program had ended, %2 after 2.5 s").arg(atQuit).arg(later);
}
