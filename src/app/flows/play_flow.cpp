#include "app/flows/play_flow.h"

#include "app/flows/flow_window.h"
#include "app/muse_command.h"
#include "base/orvel_error.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace orvel {

TPlayFlow::TPlayFlow(TFlowWindow& window) : window_(window) {}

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
    // Started on its own, without a shell, and never waited for.
    QProcess process;
    process.setProgram(launch.program);
    process.setArguments(launch.arguments);
    if (!launch.locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), launch.locale);
        process.setProcessEnvironment(environment);
    }
    if (!process.startDetached())
        throw TOrvelError(
            QStringLiteral("Unable to run \"%1\": %2")
                .arg(QString::fromStdString(MuseCommandLine(musePath.toStdString(), options, score.toStdString())),
                     process.errorString())
                .toStdString());
}

} // namespace orvel
