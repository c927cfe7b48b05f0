#include "app/flows/play_flow.h"

#include "app/flows/flow_window.h"
#include "app/muse_command.h"
#include "app/status_texts.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTimer>

#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Where Muse writes, and what it wrote so far, within bounds.
//
// Not a pipe: a pipe's reading end goes with the program, and a Muse still
// playing then is killed by its next write (SIGPIPE), or stops at the write
// error it gets when SIGPIPE is ignored. Muse writes to a file instead,
// which needs no reader: one in memory, without a name (memfd), so nothing
// is ever left on disk, whichever of the two ends first; it goes with the
// last descriptor, Muse's or that of a Wine process it started (wineserver
// inherits it). The program reads it while it runs; what Muse writes once
// the program is gone stays in memory until Muse ends.
struct TPlayerOutput {
    static constexpr qsizetype Kept = 64 * 1024;
    int file = -1;
    off_t done = 0; // the file up to here is read, or skipped past the kept part
    QByteArray kept;
    bool refusalTold = false;

    TPlayerOutput() = default;
    TPlayerOutput(const TPlayerOutput&) = delete;
    TPlayerOutput& operator=(const TPlayerOutput&) = delete;
    ~TPlayerOutput()
    {
        if (file >= 0)
            ::close(file);
    }

    // Opens the file; false, with errno, when it cannot be.
    bool Open()
    {
        file = ::memfd_create("muse-output", MFD_CLOEXEC);
        if (file >= 0 && file <= STDERR_FILENO) {
            // Muse gets it as 1 and 2, which dup2 leaves close-on-exec
            // when it is already one of them.
            const int moved = ::fcntl(file, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            ::close(file);
            file = moved;
        }
        return file >= 0;
    }

    // Reads what came since the last call; true when something did. What
    // is read is freed from the file, so a chatty Muse costs nothing while
    // the program runs; past the kept part nothing is read at all.
    bool ReadNew()
    {
        struct stat info {};
        if (::fstat(file, &info) != 0 || info.st_size <= done)
            return false;
        const qsizetype had = kept.size();
        const qsizetype want = qMin<qint64>(Kept - had, info.st_size - done);
        if (want > 0) {
            kept.resize(had + want);
            const ssize_t got = ::pread(file, kept.data() + had, static_cast<size_t>(want), done);
            kept.resize(had + qMax<qsizetype>(got, 0));
            done += qMax<ssize_t>(got, 0);
        }
        if (kept.size() >= Kept)
            done = info.st_size;
        ::fallocate(file, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, done);
        return kept.size() > had;
    }
};

// How often the file is looked at while Muse runs: a refusal of Wine's is
// told at once, near enough.
constexpr int OutputPollMs = 100;

} // namespace

TPlayFlow::TPlayFlow(TFlowWindow& window, QObject* parent) : TFlow(parent), window_(window) {}

void TPlayFlow::Start(const QString& score, const QString& musePath, std::uint32_t options)
{
    const QString name = QFileInfo(score).fileName();
    const TMuseLaunch launch = MuseLaunchFor(musePath, options, score, FindWine(), JapaneseUtf8Locale());
    if (!launch.problem.isEmpty()) {
        window_.ShowStatus(Trouble(CannotPlayText(name, launch.problem)));
        return;
    }
    Begin();
    window_.ShowStatus(Told(PlayingText(name)));
    const auto output = std::make_shared<TPlayerOutput>();
    if (!output->Open()) {
        window_.ShowStatus(Trouble(MuseDidNotStartText(QString::fromLocal8Bit(std::strerror(errno)))));
        End();
        return;
    }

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
    // output: both go to the one file, set up in the child between fork and
    // exec (system calls only there); Qt leaves 1 and 2 alone.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setChildProcessModifier([file = output->file] {
        ::dup2(file, STDOUT_FILENO);
        ::dup2(file, STDERR_FILENO);
        // Nothing else of the program's goes on into Muse and the Wine
        // processes it starts, which outlive the program: a descriptor
        // without close-on-exec (a file being saved, a socket) would stay
        // open, or locked, there.
        ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    });

    const bool windows32Bit = IsWindows32BitProgram(musePath);
    const QPointer<TPlayFlow> flow(this);
    const auto tell = [flow](const QString& text) {
        if (flow)
            flow->window_.ShowStatus(Trouble(text));
    };
    auto* poll = new QTimer(process);
    poll->setInterval(OutputPollMs);
    connect(poll, &QTimer::timeout, process, [output, tell, windows32Bit] {
        if (!output->ReadNew() || output->refusalTold)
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
                window_.ShowStatus(Trouble(MuseDidNotStartText(why)));
                window_.ReportError(tr("Unable to run \"%1\": %2")
                                        .arg(QString::fromStdString(
                                                 MuseCommandLine(musePath.toStdString(), options, score.toStdString())),
                                             why));
                End();
            });
    connect(process, &QProcess::started, poll, qOverload<>(&QTimer::start));
    connect(process, &QProcess::started, this, [this, process] {
        RunningPlayers().insert(process);
        End();
    });
    connect(process, &QProcess::finished, process,
            [process, poll, output, tell, flow, windows32Bit](int exitCode, QProcess::ExitStatus status) {
                poll->stop();
                output->ReadNew();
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
