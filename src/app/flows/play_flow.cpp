#include "app/flows/play_flow.h"

#include "app/flows/flow_window.h"
#include "app/muse_command.h"
#include "base/orvel_error.h"
#include "ui/error_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QTimer>

namespace orvel {

TPlayFlow::TPlayFlow(TFlowWindow& window, QObject* parent) : QObject(parent), window_(window) {}

QString TPlayFlow::FailureFrom(const QByteArray& errorOutput, int exitCode, bool crashed)
{
    // Debian's wine says so when the 32-bit part is not installed.
    if (errorOutput.contains("wine32 is missing"))
        return QStringLiteral("Wine cannot run 32-bit programs here; it needs wine32 (sudo dpkg --add-architecture "
                              "i386 && sudo apt update && sudo apt install wine32:i386)");
    // The first line that is not Wine's chatter about what it does not do.
    for (const QByteArray& raw : errorOutput.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.contains(QLatin1String("fixme:")))
            return line.left(300);
    }
    return crashed ? QStringLiteral("it crashed at once")
                   : QStringLiteral("it ended at once with code %1").arg(exitCode);
}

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
    QTemporaryFile log(QDir::temp().filePath(QStringLiteral("orvelplayer-muse-XXXXXX.log")));
    log.setAutoRemove(false);
    const QString logPath = log.open() ? log.fileName() : QString();
    log.close();
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(logPath.isEmpty() ? QProcess::nullDevice() : logPath);
    process->start();
    if (!process->waitForStarted(10000)) {
        const QString error = process->errorString();
        delete process;
        QFile::remove(logPath);
        window_.ShowStatus(QStringLiteral("Muse did not start: %1").arg(error));
        throw TOrvelError(
            QStringLiteral("Unable to run \"%1\": %2")
                .arg(QString::fromStdString(MuseCommandLine(musePath.toStdString(), options, score.toStdString())),
                     error)
                .toStdString());
    }

    // Watched for its first seconds only: later, its failures are Muse's to
    // tell. The process object goes once it has ended.
    auto* watch = new QTimer(process);
    watch->setSingleShot(true);
    watch->start(WatchMs);
    connect(watch, &QTimer::timeout, process, [logPath] { QFile::remove(logPath); });
    connect(process, &QProcess::finished, this,
            Reported([this, process, watch, logPath](int exitCode, QProcess::ExitStatus status) {
                const bool watched = watch->isActive();
                watch->stop();
                const bool crashed = status == QProcess::CrashExit;
                if (watched && (crashed || exitCode != 0)) {
                    QFile file(logPath);
                    const QByteArray errors = file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray();
                    window_.ShowStatus(
                        QStringLiteral("Muse did not start: %1").arg(FailureFrom(errors, exitCode, crashed)));
                }
                QFile::remove(logPath);
                process->deleteLater();
            }));
}

} // namespace orvel
