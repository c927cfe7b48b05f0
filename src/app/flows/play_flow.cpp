#include "app/flows/play_flow.h"

#include "app/flows/flow_window.h"
#include "app/muse_command.h"
#include "app/status_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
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

TPlayFlow::TPlayFlow(TFlowWindow& window, QObject* parent) : TFlow(parent), window_(window) {}

void TPlayFlow::Start(const QString& score, const QString& musePath, std::uint32_t options)
{
    const QString name = QFileInfo(score).fileName();
    const TMuseLaunch launch = MuseLaunchFor(musePath, options, score, FindWine(), JapaneseUtf8Locale());
    if (!launch.problem.isEmpty()) {
        window_.ShowStatus(CannotPlayText(name, launch.problem));
        return;
    }
    Begin();
    window_.ShowStatus(PlayingText(name));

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

    const bool windows32Bit = IsWindows32BitProgram(musePath);
    connect(process, &QProcess::errorOccurred, this,
            [this, process, musePath, options, score](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                const QString why = process->errorString();
                process->deleteLater();
                window_.ShowStatus(MuseDidNotStartText(why));
                window_.ReportError(QStringLiteral("Unable to run \"%1\": %2")
                                        .arg(QString::fromStdString(
                                                 MuseCommandLine(musePath.toStdString(), options, score.toStdString())),
                                             why));
                End();
            });
    connect(process, &QProcess::started, this, [this, process, log, windows32Bit] {
        if (log && log->isOpen()) {
            // By name: the object's own remove() would close it too.
            QFile::remove(log->fileName());
            log->setAutoRemove(false);
        }
        // Watched for its first seconds only: later, its failures are
        // Muse's to tell. The process object goes once it has ended.
        auto* watch = new QTimer(process);
        watch->setSingleShot(true);
        watch->start(WatchMs);
        connect(watch, &QTimer::timeout, process, [log] { delete log; });
        RunningPlayers().insert(process);
        connect(
            process, &QProcess::finished, this, [this, log, windows32Bit](int exitCode, QProcess::ExitStatus status) {
                const bool crashed = status == QProcess::CrashExit;
                if (log && (crashed || exitCode != 0)) {
                    const QByteArray errors = log->isOpen() && log->seek(0) ? log->read(64 * 1024) : QByteArray();
                    window_.ShowStatus(MuseDidNotStartText(MuseStartFailure(errors, exitCode, crashed, windows32Bit)));
                }
            });
        // Connected after the report above, which still reads the log.
        connect(process, &QProcess::finished, process, [process] {
            RunningPlayers().remove(process);
            process->deleteLater();
        });
        End();
    });
    process->start();
}

} // namespace orvel
