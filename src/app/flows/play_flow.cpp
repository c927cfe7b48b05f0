#include "app/flows/play_flow.h"

#include "app/flows/flow_window.h"
#include "app/muse_command.h"
#include "app/status_texts.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <memory>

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

// What Muse wrote so far, within bounds: a chatty Muse costs nothing.
struct TPlayerOutput {
    static constexpr qsizetype Kept = 64 * 1024;
    QByteArray kept;
    bool refusalTold = false;
};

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

    // Without a parent: a Muse still playing when the program ends goes on.
    auto* process = new QProcess;
    process->setProgram(launch.program);
    process->setArguments(launch.arguments);
    if (!launch.locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), launch.locale);
        process->setProcessEnvironment(environment);
    }
    process->setStandardInputFile(QProcess::nullDevice());
    // Wine tells some of its refusals on standard output, some on its error
    // output: both, through one pipe that is read as long as Muse runs.
    process->setProcessChannelMode(QProcess::MergedChannels);

    const bool windows32Bit = IsWindows32BitProgram(musePath);
    const auto output = std::make_shared<TPlayerOutput>();
    const QPointer<TPlayFlow> flow(this);
    const auto tell = [flow](const QString& text) {
        if (flow)
            flow->window_.ShowStatus(text);
    };
    connect(process, &QProcess::readyReadStandardOutput, process, [process, output, tell, windows32Bit] {
        const QByteArray chunk = process->readAllStandardOutput();
        if (output->kept.size() < TPlayerOutput::Kept)
            output->kept += chunk.left(TPlayerOutput::Kept - output->kept.size());
        if (output->refusalTold)
            return;
        if (const QString refusal = WineRefusal(output->kept, windows32Bit); !refusal.isEmpty()) {
            output->refusalTold = true;
            tell(MuseDidNotStartText(refusal));
        }
    });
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
    connect(process, &QProcess::started, this, [this, process] {
        RunningPlayers().insert(process);
        End();
    });
    connect(process, &QProcess::finished, process,
            [process, output, tell, flow, windows32Bit](int exitCode, QProcess::ExitStatus status) {
                const QByteArray rest = process->readAllStandardOutput();
                if (output->kept.size() < TPlayerOutput::Kept)
                    output->kept += rest.left(TPlayerOutput::Kept - output->kept.size());
                const bool crashed = status == QProcess::CrashExit;
                if (!output->refusalTold) {
                    if (const QString refusal = WineRefusal(output->kept, windows32Bit); !refusal.isEmpty())
                        tell(MuseDidNotStartText(refusal));
                    else if (crashed)
                        tell(MuseCrashedText(FirstErrorLine(output->kept)));
                    else if (exitCode != 0)
                        tell(MuseEndedText(exitCode, FirstErrorLine(output->kept)));
                }
                RunningPlayers().remove(process);
                process->deleteLater();
                if (flow)
                    emit flow->playerEnded();
            });
    process->start();
}

} // namespace orvel
