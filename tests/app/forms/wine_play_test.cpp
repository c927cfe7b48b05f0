// Playing through real Wine: a small Windows program built with MinGW stands
// in for Muse and records the command line it receives (wide, ANSI, and as
// Windows' own argument parsing splits it), or plays on, writing, after the
// program has quit.

#include "app/forms/PlayerForm.h"
#include "app/flows/play_flow.h"
#include "app/forms/file_list_box.h"
#include "app/muse_command.h"

#include "support/play_and_quit.h"
#include "support/window_test_support.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using namespace orvel;

namespace {

const QString Kyoku = QString::fromUtf8("\xE6\x9B\xB2"); // a kanji: "tune"

} // namespace

class WinePlayTest : public QObject {
    Q_OBJECT

public:
    static void initMain() { PlayAndQuitWhenAsked(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup() { CancelPendingAnswers(); }
    void play_data();
    void play();
    void kanjiPathWithoutJapaneseLocaleStartsNothing();
    void failedStartIsShown_data();
    void failedStartIsShown();
    void playerOutlivesTheProgram();

private:
    struct Played {
        QStringList statuses;
        QString out; // the stand-in's files, without their endings
    };
    // Plays tune.mus, the second of two scores in the folder of piece file,
    // in the data directory dataDir, with the given options, LOCPATH
    // pointing at locales, the program muse standing in for Muse; the window
    // stays open for watchMs after the start, or until a second status line
    // comes.
    Played Play(TTestProfile& p, const QString& dataDir, const QString& file, std::uint32_t options,
                const QString& locales, const QString& muse = QStringLiteral(ORVEL_MUSE_STANDIN), int watchMs = 0);
    // The settings, the catalogue and the scores for that; returns the
    // path of tune.mus.
    QString Prepare(TTestProfile& p, const QString& dataDir, const QString& file, std::uint32_t options,
                    const QString& muse) const;
    QString MuseExe(const TTestProfile& p) const { return p.root.filePath("Program Files/Muse/muse.exe"); }

    QTemporaryDir work_;
    QString japaneseLocales_; // holds a ja_JP UTF-8 locale
    QString noLocales_;       // holds none
    int runs_ = 0;
};

void WinePlayTest::initTestCase()
{
    QVERIFY2(!FindWine().isEmpty(), "Wine is not installed (scripts/setup installs it)");
    // One prefix for all cases: Wine fills a new one on its first start.
    qputenv("WINEPREFIX", work_.filePath("prefix").toUtf8());
    qputenv("WINEDEBUG", "-all");
    qunsetenv("DISPLAY"); // no window system for Wine: the stand-in opens no window

    japaneseLocales_ = work_.filePath("locales-ja");
    noLocales_ = work_.filePath("locales-none");
    QDir().mkpath(japaneseLocales_);
    QDir().mkpath(noLocales_);
    // A Japanese locale without root, for this test's processes only.
    QProcess localedef;
    localedef.start("localedef", {"-i", "ja_JP", "-f", "UTF-8", japaneseLocales_ + "/ja_JP.utf8"});
    QVERIFY(localedef.waitForFinished(120000));
    QVERIFY2(QFileInfo::exists(japaneseLocales_ + "/ja_JP.utf8/LC_CTYPE"),
             qPrintable("localedef failed: " + localedef.readAllStandardError()));
}

void WinePlayTest::cleanupTestCase()
{
    // Wine's background processes for the prefix end with it.
    QProcess::execute("wineserver", {"-k"});
}

QString WinePlayTest::Prepare(TTestProfile& p, const QString& dataDir, const QString& file, std::uint32_t options,
                              const QString& muse) const
{
    QDir().mkpath(QFileInfo(MuseExe(p)).path());
    QFile::copy(muse, MuseExe(p));
    const QString stem = QFileInfo(file).completeBaseName();
    const QString folder = dataDir + "/mus/" + stem;
    QDir().mkpath(folder);
    WriteBytes(folder + "/intro.mus", "T120 o4 c");
    WriteBytes(folder + "/tune.mus", "T120 o4 cde");
    WriteBytes(p.Ini(), "[orvelplayer]\nDataDir=" + dataDir.toStdString() + "\n[Muse]\nMusePath=" +
                            MuseExe(p).toStdString() + "\nMuseOptions=" + std::to_string(options) +
                            "\n[PlayerForm]\nSelectedFileName=" + file.toStdString() + "\n");
    p.WriteCatalogue(CatalogueLine("", "tune", "Game", "   1", file.toStdString()));
    return folder + "/tune.mus";
}

WinePlayTest::Played WinePlayTest::Play(TTestProfile& p, const QString& dataDir, const QString& file,
                                        std::uint32_t options, const QString& locales, const QString& muse, int watchMs)
{
    const QString score = Prepare(p, dataDir, file, options, muse);
    Played played;
    played.out = work_.filePath(QStringLiteral("out/run%1").arg(++runs_));
    QDir().mkpath(QFileInfo(played.out).path());
    qputenv("ORVEL_STANDIN_OUT", played.out.toUtf8());
    qputenv("LOCPATH", locales.toUtf8());
    auto window = StartWindow();
    Seam(window).Files()->setFocus();
    QTest::keyClick(Seam(window).Files(), Qt::Key_Down);
    [&] { QCOMPARE(Seam(window).Files()->FileName(), score); }();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    Seam(window).Menus().PlayCommand->trigger();
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < watchMs && status.count() < 2)
        QTest::qWait(50);
    played.statuses = Texts(status);
    qunsetenv("LOCPATH");
    return played;
}

void WinePlayTest::play_data()
{
    QTest::addColumn<QString>("data"); // the data directory's name
    QTest::addColumn<QString>("file"); // the piece; its folder holds tune.mus
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<bool>("japanese"); // a Japanese locale is installed
    QTest::newRow("no options") << "data"
                                << "tune.lzh" << 0 << QStringList() << false;
    QTest::newRow("all ten options, in table order")
        << "data"
        << "tune.lzh" << 1023 << QStringList({"*a", "*e", "*f", "*i", "*m", "*p", "*r", "*s", "*t", "*x"}) << false;
    QTest::newRow("blanks in the score's path") << "my music"
                                                << "tune.lzh" << 33 << QStringList({"*a", "*p"}) << false;
    QTest::newRow("kanji, Japanese locale") << "data" << Kyoku + ".lzh" << 33 << QStringList({"*a", "*p"}) << true;
}

void WinePlayTest::play()
{
    QFETCH(QString, data);
    QFETCH(QString, file);
    QFETCH(int, options);
    QFETCH(QStringList, switches);
    QFETCH(bool, japanese);
    TTestProfile p;
    const QString dataDir = p.root.filePath(data);
    QDir().mkpath(dataDir);
    const Played played =
        Play(p, dataDir, file, static_cast<std::uint32_t>(options), japanese ? japaneseLocales_ : noLocales_);
    QCOMPARE(played.statuses, QStringList({"Playing tune.mus ..."}));

    // The first start in a new prefix takes Wine a while.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(played.out + ".argv"), 180000);
    // Wine's Z: drive is the root: the path with backslashes.
    const QString root = "Z:" + QString(p.root.path()).replace('/', '\\');
    const QString museExe = root + "\\Program Files\\Muse\\muse.exe";
    const QString score = root + "\\" + data + "\\mus\\" + QFileInfo(file).completeBaseName() + "\\tune.mus";
    // Windows' own parsing of what Muse received gives exactly the Muse
    // path, the switches in order and the score.
    const QString argv = QString::fromUtf8(ReadBytes(played.out + ".argv"));
    QCOMPARE(argv.split('\n', Qt::SkipEmptyParts), QStringList{museExe} + switches + QStringList{score});
    QVERIFY(QString::fromUtf8(ReadBytes(played.out + ".w")).contains(score));
    // The ANSI command line, as Muse reads it, holds the score's path in
    // code page 932: the kanji as its two Shift_JIS bytes, not as "?".
    QByteArray ansiScore = score.toUtf8();
    ansiScore.replace(Kyoku.toUtf8(), "\x8B\xC8");
    const QByteArray ansi = QByteArray::fromStdString(ReadBytes(played.out + ".a"));
    QVERIFY2(ansi.contains(ansiScore), ansi.toHex(' ').constData());
}

void WinePlayTest::kanjiPathWithoutJapaneseLocaleStartsNothing()
{
    TTestProfile p;
    const Played played = Play(p, p.dataDir, Kyoku + ".lzh", 0, noLocales_);
    QCOMPARE(played.statuses,
             QStringList({"Cannot play tune.mus: Muse receives a path with non-ASCII characters intact only in a "
                          "Japanese locale, and none is installed; generate the ja_JP.UTF-8 locale (sudo "
                          "dpkg-reconfigure locales) and play it again."}));
    // Nothing was started. A play that starts comes next; once it has
    // recorded its start and every Wine process of the prefix has ended, a
    // start of the first would have been recorded too.
    const Played next = Play(p, p.dataDir, "tune.lzh", 0, noLocales_);
    QCOMPARE(next.statuses, QStringList({"Playing tune.mus ..."}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(next.out + ".argv"), 180000);
    QProcess server;
    server.start("wineserver", {"-w"});
    QVERIFY(server.waitForFinished(180000));
    QVERIFY(!QFileInfo::exists(played.out + ".argv"));
}

void WinePlayTest::failedStartIsShown_data()
{
    QTest::addColumn<QString>("muse");
    QTest::addColumn<QString>("fail"); // the stand-in's exit code and error line
    QTest::addColumn<QString>("says"); // the second status line; empty: none comes
    const QString standin = QStringLiteral(ORVEL_MUSE_STANDIN);
    // Muse ran, and ended with an error: its code, and its line.
    QTest::newRow("an error line") << standin << "3:cannot open the MIDI device"
                                   << "Muse ended with code 3: cannot open the MIDI device";
    QTest::newRow("an exit code only") << standin << "5:"
                                       << "Muse ended with code 5";
    QTest::newRow("a good start") << standin << ""
                                  << "";
    // Debian's Wine runs 32-bit programs only with wine32 installed, which
    // it is not by default.
    const bool wine32 = QFileInfo(QStringLiteral("/usr/lib/wine/wine")).isExecutable();
    QTest::newRow("32-bit Muse") << QStringLiteral(ORVEL_MUSE_STANDIN32) << ""
                                 << (wine32 ? QString()
                                            : QStringLiteral("Muse did not start: Wine cannot run 32-bit programs "
                                                             "here; it needs wine32 (sudo dpkg --add-architecture i386 "
                                                             "&& sudo apt update && sudo apt install wine32:i386)"));
}

void WinePlayTest::failedStartIsShown()
{
    QFETCH(QString, muse);
    QFETCH(QString, fail);
    QFETCH(QString, says);
    TTestProfile p;
    // Wine's own error lines, as a user's Wine writes them.
    qunsetenv("WINEDEBUG");
    if (!fail.isEmpty())
        qputenv("ORVEL_STANDIN_FAIL", fail.toUtf8());
    const Played played = Play(p, p.dataDir, "tune.lzh", 0, noLocales_, muse, 6000);
    qunsetenv("ORVEL_STANDIN_FAIL");
    qputenv("WINEDEBUG", "-all");
    QCOMPARE(played.statuses.value(0), QString("Playing tune.mus ..."));
    QCOMPARE(played.statuses.value(1), says);
    QCOMPARE(played.statuses.size(), says.isEmpty() ? 1 : 2);
}

void WinePlayTest::playerOutlivesTheProgram()
{
    // The stand-in ticks for 30 s, writing to its output and its error
    // output, and stops at the first write that fails; the program quits at
    // its third tick.
    TTestProfile p;
    const QString score = Prepare(p, p.dataDir, "tune.lzh", 0, QStringLiteral(ORVEL_MUSE_STANDIN));
    const QString out = work_.filePath(QStringLiteral("out/run%1").arg(++runs_));
    QDir().mkpath(QFileInfo(out).path());
    qputenv("ORVEL_STANDIN_OUT", out.toUtf8());
    qputenv("ORVEL_STANDIN_TICKS", "150");
    qputenv("LOCPATH", noLocales_.toUtf8());
    // The first start in a new prefix takes Wine a while.
    const TPlayAndQuitRun run = RunPlayAndQuit({score, out + ".ticks", 3, {}, 180000}, 240000);
    qunsetenv("ORVEL_STANDIN_TICKS");
    qunsetenv("LOCPATH");
    const auto stop = qScopeGuard([] { QProcess::execute("wineserver", {"-k"}); });
    QVERIFY2(run.ended && run.exitStatus == QProcess::NormalExit && run.exitCode == 0, qPrintable(run.errors));
    QCOMPARE(run.statuses, QStringList({"Playing tune.mus ..."}));

    // The program is gone; Muse plays on, writing.
    const QString playing = PlaysOn(out + ".ticks");
    QVERIFY2(playing.isEmpty(), qPrintable(playing));
}

QTEST_MAIN(WinePlayTest)
#include "wine_play_test.moc"
