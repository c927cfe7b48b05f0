// Quitting while Muse plays: the program, in a child process of the test,
// plays a stand-in that writes to its output as it plays, and quits. The
// stand-in is judged by the file it appends a line to at every tick.

#include "support/play_and_quit.h"
#include "support/window_test_support.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>

#include <sys/types.h>

using namespace orvel;

namespace {

// A player that ticks every 200 ms, 30 s at most: it appends the tick to
// count, and from tick speakFrom on writes it to its output and its error
// output too. sh dies of SIGPIPE on a write to a pipe without a reader;
// Python ignores SIGPIPE and stops at the error its write raises.
std::string PlayerScript(const QString& shell, const QString& count, const QString& pid, int speakFrom)
{
    const QString sh = QStringLiteral(R"(#!/bin/sh
echo $$ > '%1'
i=0
while [ $i -lt 150 ]; do
  i=$((i + 1))
  if [ $i -ge %3 ]; then
    echo "tick $i"
    echo "tick $i" >&2
  fi
  echo $i >> '%2'
  sleep 0.2
done
)");
    const QString python = QStringLiteral(R"(#!/usr/bin/env python3
import os, sys, time
open('%1', 'w').write(str(os.getpid()))
for i in range(1, 151):
    if i >= %3:
        print('tick', i, flush=True)
        print('tick', i, file=sys.stderr, flush=True)
    with open('%2', 'a') as f:
        f.write(str(i) + '\n')
    time.sleep(0.2)
)");
    return (shell == "sh" ? sh : python).arg(pid, count).arg(speakFrom).toStdString();
}

// Where each descriptor of a process leads, by number.
QMap<int, QString> OpenFiles(qint64 pid)
{
    QMap<int, QString> targets;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System))
        targets.insert(fd.toInt(), QFile::symLinkTarget(fds.filePath(fd)));
    return targets;
}

QString Listed(const QMap<int, QString>& files)
{
    QStringList lines;
    for (auto it = files.begin(); it != files.end(); ++it)
        lines << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    return lines.join(QStringLiteral(", "));
}

} // namespace

class PlayerFormQuitTest : public QObject {
    Q_OBJECT

public:
    static void initMain() { PlayAndQuitWhenAsked(); }

private slots:
    void playerOutlivesTheProgram_data();
    void playerOutlivesTheProgram();
};

void PlayerFormQuitTest::playerOutlivesTheProgram_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<int>("speakFrom"); // the first tick written to the output
    QTest::newRow("killed by a write to a pipe without reader") << "sh" << 1;
    QTest::newRow("stops at a write that fails") << "python3" << 1;
    // The program quits at the third tick: the first write comes later.
    QTest::newRow("silent until the program is gone") << "sh" << 6;
}

void PlayerFormQuitTest::playerOutlivesTheProgram()
{
    QFETCH(QString, shell);
    QFETCH(int, speakFrom);
    TTestProfile p;
    const QString count = p.root.filePath("count");
    const QString pidFile = p.root.filePath("pid");
    const QString player = p.root.filePath("muse-player");
    WriteBytes(player, PlayerScript(shell, count, pidFile, speakFrom));
    QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteBytes(p.Ini(), "[orvelplayer]\nDataDir=" + p.dataDir.toStdString() +
                            "\n[Muse]\nMusePath=" + player.toStdString() + "\n[PlayerForm]\nSelectedFileName=a.lzh\n");
    p.WriteCatalogue(CatalogueLine("", "a", "Game", "   1", "a.lzh"));
    QDir().mkpath(p.dataDir + "/mus/a");
    const QString score = p.dataDir + "/mus/a/a.mus";
    WriteBytes(score, "T120");
    const QString held = p.root.filePath("held open");
    WriteBytes(held, "");

    const TPlayAndQuitRun run = RunPlayAndQuit({score, count, 3, held, 20000}, 60000);
    const qint64 pid = QByteArray::fromStdString(ReadBytes(pidFile)).trimmed().toLongLong();
    const auto stop = qScopeGuard([pid] {
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    QVERIFY2(run.ended && run.exitStatus == QProcess::NormalExit && run.exitCode == 0, qPrintable(run.errors));
    QCOMPARE(run.statuses, QStringList({"Playing a.mus ..."}));

    // The program is gone; the player plays on, writing.
    const QString playing = PlaysOn(count);
    QVERIFY2(playing.isEmpty(), qPrintable(playing));
    // Of the program's descriptors, none lives on in the player.
    const QMap<int, QString> open = OpenFiles(pid);
    QVERIFY2(!open.isEmpty(), "the player's descriptors cannot be read");
    QVERIFY2(!open.values().contains(held), qPrintable(Listed(open)));
}

QTEST_MAIN(PlayerFormQuitTest)
#include "player_form_quit_test.moc"
