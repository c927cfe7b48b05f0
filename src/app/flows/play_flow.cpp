#include "app/flows/play_flow.h"

#include "app/flows/flow_window.h"
#include "app/muse_command.h"
#include "base/orvel_error.h"
#include "ui/error_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryFile>
#include <QTimer>

namespace orvel {

namespace {

// The players still running. They have no parent, so this is what holds
// them: a player that ends deletes itself, whether or not the window that
// started it is still there; one still playing when the program ends is
// left to play.
QSet<QProcess*>& RunningPlayers()
{
    // Never destroyed, so a player left running at exit is still held.
    static auto* players = new QSet<QProcess*>;
    return *players;
}

} // namespace

TPlayFlow::TPlayFlow(TFlowWindow& window, QObject* parent) : QObject(parent), window_(window) {}

void TPlayFlow::Run()
{
    const QString score = window_.SelectedFile();
    const QFileInfo info(score);
    if (score.isEmpty() || info.suffix().compare(QLatin1String("mus"), Qt::CaseInsensitive) != 0)
        return;
    if (!QFileInfo(window_.MusePath()).isFile() && !window_.SelectMusePath())
        return;
    const QString musePath = window_.MusePath();
    const std::uint32_t options = window_.MuseOptions();
    const TMuseLaunch launch = MuseLaunchFor(musePath, options, score, FindWine(), JapaneseUtf8Locale());
    if (!launch.problem.isEmpty()) {
        window_.ShowStatus(QStringLiteral("Cannot play %1: %2.").arg(info.fileName(), launch.problem));
        return;
    }
    window_.ShowStatus(QStringLiteral("Playing %1 ...").arg(info.fileName()));

    // Without a parent: a Muse still playing when the program ends goes on,
    // and its error output goes to a file rather than a pipe that would
    // close with the program.
    auto* process = new QProcess;
    process->setProgram(launch.program);
    process->setArguments(launch.arguments);
    if (!launch.locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), launch.locale);
        process->setProcessEnvironment(environment);
    }
    // Its error output goes to a file that is gone from the folder once Muse
    // has started: only the two open handles hold it, so nothing is left
    // behind whenever either side ends.
    QPointer<QTemporaryFile> log =
        new QTemporaryFile(QDir::temp().filePath(QStringLiteral("orvelplayer-muse-XXXXXX.log")), process);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(log->open() ? log->fileName() : QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(10000)) {
        const QString error = process->errorString();
        delete process;
        window_.ShowStatus(QStringLiteral("Muse did not start: %1").arg(error));
        throw TOrvelError(
            QStringLiteral("Unable to run \"%1\": %2")
                .arg(QString::fromStdString(MuseCommandLine(musePath.toStdString(), options, score.toStdString())),
                     error)
                .toStdString());
    }
    if (log->isOpen()) {
        // By name: the object's own remove() would close it too.
        QFile::remove(log->fileName());
        log->setAutoRemove(false);
    }

    // Watched for its first seconds only: later, its failures are Muse's to
    // tell. The process object goes once it has ended.
    auto* watch = new QTimer(process);
    watch->setSingleShot(true);
    watch->start(WatchMs);
    connect(watch, &QTimer::timeout, process, [log] { delete log; });
    RunningPlayers().insert(process);
    const bool windows32Bit = IsWindows32BitProgram(musePath);
    connect(process, &QProcess::finished, this,
            Reported([this, log, windows32Bit](int exitCode, QProcess::ExitStatus status) {
                const bool crashed = status == QProcess::CrashExit;
                if (log && (crashed || exitCode != 0)) {
                    const QByteArray errors = log->isOpen() && log->seek(0) ? log->read(64 * 1024) : QByteArray();
                    window_.ShowStatus(QStringLiteral("Muse did not start: %1")
                                           .arg(MuseStartFailure(errors, exitCode, crashed, windows32Bit)));
                }
            }));
    // Connected after the report above, which still reads the log.
    connect(process, &QProcess::finished, process, [process] {
        RunningPlayers().remove(process);
        process->deleteLater();
    });
}

} // namespace orvel
