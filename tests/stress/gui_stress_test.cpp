// Random user events against the real window and the local site, with
// random delays and faults: clicks, drags, right-clicks and pop-up commands,
// Ctrl+click, arrows, Enter, Ctrl+U, Ctrl+M, Esc and Cancel at any moment,
// also in a dialog's first 100 ms and while a flow processes events. After
// each sequence, at rest, what the program stored must be whole and right.
//
//   ORVEL_STRESS_SECONDS  how long to run (default 60)
//   ORVEL_STRESS_SEED     the first sequence's seed (default: from the clock)
//
// Built with the sanitizers, any memory or undefined-behaviour error ends
// the run with a report.

#include "app/forms/PlayerForm.h"
#include "app/forms/catalogue_list.h"
#include "app/forms/file_list_box.h"
#include "catalogue/catalogue_db.h"
#include "fetch/forms/DlLzhDlg.h"
#include "fetch/unlha_archive.h"
#include "update/forms/DlDataDlg.h"
#include "net/download_stream.h"
#include "net/html_text.h"
#include "net/transfer.h"

#include "support/local_site.h"
#include "support/window_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <map>
#include <random>

using namespace orvel;

namespace {

// One genre with two pages and two small ones: 75 pieces, m00001..m00075.
const QStringList kGenreRows = {"--genre-rows", "12,3,0,0,0,0,0,0,0,0,0,60"};
constexpr int kPieces = 75;

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

QString PieceFile(int number)
{
    return QStringLiteral("m%1.lzh").arg(number, 5, 10, QLatin1Char('0'));
}

// The archives as the site serves them, from a site without faults.
class TReference {
public:
    // It answers for as long as the longest run (the site's own limit is
    // ten minutes).
    TReference() : site_(kGenreRows + QStringList{"--max-seconds", "86400"}) {}
    bool IsRunning() const { return site_.IsRunning(); }
    std::string BaseUrl() const { return site_.BaseUrl(); }

    const std::string& Archive(const QString& file)
    {
        auto it = archives_.find(file);
        if (it == archives_.end()) {
            TDownloadSTream stream;
            TTransferFlags flags;
            const TransferResult r =
                RunTransfer(site_.BaseUrl() + "archives/" + file.toStdString(), 200, stream, flags);
            it = archives_.emplace(file, r == TransferResult::Complete ? StreamToText(stream) : std::string()).first;
        }
        return it->second;
    }

    // The files archive file holds, by name.
    std::map<QString, std::string> Files(const QString& file)
    {
        QTemporaryDir dir;
        WriteBytes(dir.filePath("a.lzh"), Archive(file));
        QDir().mkdir(dir.filePath("out"));
        ExtractLzh(dir.filePath("a.lzh").toStdString(), dir.filePath("out").toStdString());
        std::map<QString, std::string> files;
        for (const QString& name : QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden))
            files[name] = ReadBytes(dir.filePath("out/" + name));
        return files;
    }

private:
    TLocalSite site_;
    std::map<QString, std::string> archives_;
};

// A catalogue's text with every download mark taken away; text that is no
// whole catalogue gives "".
std::string WithoutMarks(const std::string& text)
{
    TOrvelDatabase db;
    try {
        db.LoadFromText(text);
    } catch (const std::exception&) {
        return {};
    }
    for (int i = 0; i < db.Count(); ++i)
        db.GetRecord(i).SetField(State, "");
    return db.ToText();
}

// A site for one sequence: a random delay and up to two faults.
QStringList RandomSiteArguments(std::mt19937& rng)
{
    const int delays[] = {0, 0, 20, 100, 300};
    QStringList args = kGenreRows;
    args << "--delay-ms" << QString::number(delays[rng() % 5]);
    const QStringList kinds = {"404", "500", "close", "slow", "stall", "nolink", "wronglink", "huge"};
    for (int n = rng() % 3; n > 0; --n) {
        QString where;
        switch (rng() % 4) {
        case 0: where = QStringLiteral(";p=%1").arg(rng() % 2); break;
        case 1: where = QStringLiteral("dl=%1").arg(1 + rng() % kPieces); break;
        case 2: where = PieceFile(1 + static_cast<int>(rng() % kPieces)); break;
        default: where = QStringLiteral("equal3=%82%6E"); break;
        }
        args << "--fault" << where + "=" + kinds[static_cast<int>(rng() % kinds.size())];
    }
    return args;
}

struct TFigures {
    int sequences = 0;
    int events = 0;
    int dialogs = 0;
    int cancels = 0;
    QStringList findings;
};

class TStress {
public:
    TStress(TTestProfile& profile, TReference& reference, TFigures& figures)
        : profile_(profile), reference_(reference), figures_(figures)
    {
    }

    void Run(TTestWindow& window, std::uint32_t seed, const std::string& siteBase)
    {
        window_ = &window;
        rng_.seed(seed);
        Seam(window).SetSite(siteBase, siteBase);
        const int events = 10 + static_cast<int>(rng_() % 30);
        int done = 0;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (done >= events)
                return;
            ++done;
            ++figures_.events;
            // Armed before acting: the next event may come while this one
            // runs a flow that processes events.
            timer.start(static_cast<int>(rng_() % 120));
            Act();
        });
        timer.start(0);
        // The timer fires inside whatever loop runs: the main one, a dialog's,
        // or a flow's own event processing.
        QElapsedTimer clock;
        clock.start();
        while (done < events && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        timer.stop();
        Rest();
    }

    // Ends what is still open, then waits for the program to be idle.
    void Rest()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 120000) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal && !Seam(*window_).Busy() && !Seam(*window_).Menus().OrvelListBoxPopupMenu->isVisible())
                break;
            if (Seam(*window_).Menus().OrvelListBoxPopupMenu->isVisible())
                Seam(*window_).Menus().OrvelListBoxPopupMenu->close();
            if (modal)
                AnswerModal(modal, /*finish=*/true);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QTest::qWait(20);
        }
        if (QApplication::activeModalWidget() || Seam(*window_).Busy())
            Finding("the program did not come to rest");
        QTest::qWait(50);
    }

    void Check(const std::string& catalogueBefore)
    {
        TOrvelPlayerForm& form = **window_;
        // The pane shows the selected row's folder.
        if (Seam(form).Files()->Directory() != form.MusicFolderFor(form.SelectedFileName()))
            Finding(QStringLiteral("the pane shows %1, the selected row is %2")
                        .arg(Seam(form).Files()->Directory(), QString::fromStdString(form.SelectedFileName())));

        // Each catalogue file is the old one or the whole new one: the
        // catalogue in memory, but for download marks set since it was saved.
        const std::string catalogue = ReadBytes(profile_.Catalogue());
        if (catalogue != catalogueBefore && WithoutMarks(catalogue) != WithoutMarks(form.Catalogue().Master().ToText()))
            Finding("the catalogue file is neither the old one nor the new one");
        const QString copy = profile_.dataDir + "/orveldatabase.csv";
        if (QFileInfo::exists(copy) && catalogue != catalogueBefore && ReadBytes(copy) != catalogue)
            Finding("the catalogue copy differs from the catalogue");

        // Archives are the site's bytes; extracted files come from their
        // piece's archive.
        const QString lzh = profile_.dataDir + "/lzh/";
        for (const QString& name : QDir(lzh).entryList(QDir::Files | QDir::Hidden)) {
            if (reference_.Archive(name).empty())
                Finding("the reference site gave no " + name);
            else if (ReadBytes(lzh + name) != reference_.Archive(name))
                Finding("archive " + name + " differs from the site's");
        }
        const QString mus = profile_.dataDir + "/mus/";
        for (const QString& folder : QDir(mus).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QStringList files =
                QDir(mus + folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            if (files.isEmpty())
                continue;
            const auto expected = reference_.Files(folder + ".lzh");
            for (const QString& file : files) {
                const auto it = expected.find(file);
                if (it == expected.end() || ReadBytes(mus + folder + "/" + file) != it->second)
                    Finding("mus/" + folder + "/" + file + " did not come from " + folder + ".lzh");
            }
        }

        // Nothing outside the data and configuration folders, no temporary
        // file anywhere.
        const QStringList top =
            QDir(profile_.root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (top != QStringList({"cwd", "data", "muse-player", "xdg"}))
            Finding("the profile folder holds " + top.join(", "));
        if (!QDir(profile_.root.filePath("cwd")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            Finding("something was written to the current folder");
        QDirIterator it(profile_.root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(".tmp"))
                Finding("temporary file left: " + path);
        }
    }

    void Finding(const QString& what)
    {
        figures_.findings << QStringLiteral("[seed %1] %2").arg(seed_).arg(what);
        qWarning("finding: %s", qPrintable(what));
    }

    void SetSeed(std::uint32_t seed) { seed_ = seed; }

private:
    int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    void AnswerModal(QWidget* modal, bool finish)
    {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The error report's Cancel ends the program: only OK is pressed.
            if (box->objectName() == QLatin1String("ErrorReport"))
                Finding("error report: " + box->text().section('\n', 0, 0));
            else if (!box->text().startsWith(QLatin1String("Database mismatch occurred.")))
                Finding("unexpected message: " + box->text());
            box->button(QMessageBox::Ok)->click();
            return;
        }
        if (auto* dialog = qobject_cast<TDownloadDialog*>(modal)) {
            if (!finish && Pick(4) != 0)
                return; // let it run a while
            ++figures_.cancels;
            switch (finish ? 0 : Pick(4)) {
            case 0: dialog->CancelButton->click(); break;
            case 1: QTest::keyClick(dialog, Qt::Key_Escape); break;
            case 2: QTest::keyClick(dialog, Qt::Key_Return); break; // Cancel is the default button
            default:
                dialog->close();
                --figures_.cancels;
                break; // the close box: ignored during a run
            }
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }

    // Somewhere in the list: on a row, or below the last one.
    QPoint ListPoint()
    {
        const QWidget* viewport = Seam(*window_).List()->viewport();
        return QPoint(20 + Pick(std::max(viewport->width() - 40, 1)), 1 + Pick(std::max(viewport->height() - 2, 1)));
    }

    void Act()
    {
        TOrvelPlayerForm& form = **window_;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (qobject_cast<TDownloadDialog*>(modal) && modal != lastDialog_) {
                lastDialog_ = modal;
                ++figures_.dialogs;
            }
            AnswerModal(modal, false);
            return;
        }
        lastDialog_ = nullptr;
        QMenu* popup = Seam(form).Menus().OrvelListBoxPopupMenu;
        if (popup->isVisible()) {
            // A command of the pop-up, or Esc.
            const int downs = Pick(8);
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Pick(3) == 0 ? Qt::Key_Escape : Qt::Key_Return);
            return;
        }
        QWidget* viewport = Seam(form).List()->viewport();
        switch (Pick(16)) {
        case 0:
        case 1: QTest::mouseClick(viewport, Qt::LeftButton, {}, ListPoint()); break;
        case 2: {
            QTest::mousePress(viewport, Qt::LeftButton, {}, ListPoint());
            const QPoint to = ListPoint();
            QTest::mouseMove(viewport, to);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
            break;
        }
        case 3: {
            const QPoint at = ListPoint();
            QTest::mouseClick(viewport, Qt::RightButton, {}, at);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &menu);
            break;
        }
        case 4: QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, ListPoint()); break;
        case 5: {
            const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
            QTest::keyClick(Seam(form).List(), keys[Pick(5)]);
            break;
        }
        case 6: QTest::keyClick(Seam(form).List(), Qt::Key_Return); break;
        case 7: QTest::mouseDClick(viewport, Qt::LeftButton, {}, ListPoint()); break;
        case 8: QTest::keyClick(Seam(form).List(), Qt::Key_U, Qt::ControlModifier); break;
        case 9: QTest::keyClick(Seam(form).Files(), Qt::Key_M, Qt::ControlModifier); break;
        case 10: QTest::keyClick(Seam(form).List(), Qt::Key_Escape); break;
        case 11: {
            TFileListBox* files = Seam(form).Files();
            if (files->count() > 0)
                QTest::mouseClick(files->viewport(), Pick(4) == 0 ? Qt::RightButton : Qt::LeftButton,
                                  Pick(4) == 0 ? Qt::ControlModifier : Qt::NoModifier,
                                  files->visualItemRect(files->item(Pick(files->count()))).center());
            break;
        }
        case 12: QTest::keyClick(Seam(form).Files(), Qt::Key_Return); break;
        case 13: {
            QHeaderView* header = Seam(form).List()->header();
            const int section = Pick(10);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                     header->height() / 2));
            break;
        }
        case 14: QTest::keyClick(Seam(form).List(), Qt::Key_R, Qt::ControlModifier); break;
        default:
            (Pick(2) ? Seam(form).Menus().ForceDownloadCommand : Seam(form).Menus().ForceExtractCommand)->trigger();
            break;
        }
    }

    TTestProfile& profile_;
    TReference& reference_;
    TFigures& figures_;
    TTestWindow* window_ = nullptr;
    QWidget* lastDialog_ = nullptr;
    std::mt19937 rng_;
    std::uint32_t seed_ = 0;
};

} // namespace

class GuiStressTest : public QObject {
    Q_OBJECT

private slots:
    void randomUserEvents();
};

// The offscreen platform's notes on what it cannot do would bury the
// figures.
QtMessageHandler previousHandler = nullptr;
void QuietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    previousHandler(type, context, message);
}

void GuiStressTest::randomUserEvents()
{
    previousHandler = qInstallMessageHandler(QuietPlatformNotes);
    const int seconds = EnvInt("ORVEL_STRESS_SECONDS", 60);
    std::uint32_t seed =
        static_cast<std::uint32_t>(EnvInt("ORVEL_STRESS_SEED", int(QDateTime::currentMSecsSinceEpoch() & 0x7fffffff)));
    qInfo("stress: %d s, first seed %u", seconds, seed);

    TTestProfile profile;
    QDir().mkdir(profile.root.filePath("cwd"));
    QDir::setCurrent(profile.root.filePath("cwd"));
    QFile::remove(profile.museExe);
    // A player that does nothing: Ctrl+M starts it.
    const QString player = profile.root.filePath("muse-player");
    WriteBytes(player, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteBytes(profile.Ini(), "[orvelplayer]\nDataDir=" + profile.dataDir.toStdString() +
                                  "\n[Muse]\nMusePath=" + player.toStdString() + "\nMuseOptions=33\n");

    TReference reference;
    QVERIFY(reference.IsRunning());
    TFigures figures;
    TStress stress(profile, reference, figures);

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000LL) {
        auto window = StartWindow();
        window->activateWindow();
        QApplication::setActiveWindow(window.form.get());
        Seam(window).List()->setFocus();
        if (figures.sequences == 0) {
            // A catalogue to start from.
            Seam(window).SetSite(reference.BaseUrl(), Seam(window).RankingBaseUrl());
            Seam(window).Menus().UpdateDatabaseCommand->trigger();
            QCOMPARE(window->Catalogue().Master().Count(), kPieces);
        }
        // A few sequences per run of the window, then shut-down and start-up.
        for (int i = 0; i < 6 && clock.elapsed() < seconds * 1000LL; ++i, ++seed) {
            std::mt19937 rng(seed);
            TLocalSite site(RandomSiteArguments(rng));
            QVERIFY(site.IsRunning());
            const std::string catalogueBefore = ReadBytes(profile.Catalogue());
            stress.SetSeed(seed);
            stress.Run(window, seed, site.BaseUrl());
            stress.Check(catalogueBefore);
            ++figures.sequences;
        }
        window->FormDestroy();
        window.downloadDatabase->FormDestroy();
        window.downloadLzh->FormDestroy();
    }
    qInfo("stress: %d sequences, %d events, %d download dialogs, %d cancels, %d findings", figures.sequences,
          figures.events, figures.dialogs, figures.cancels, int(figures.findings.size()));
    QCOMPARE(figures.findings, QStringList());
}

int main(int argc, char** argv)
{
    // Qt Test ends a test function after five minutes unless told otherwise.
    const int seconds = EnvInt("ORVEL_STRESS_SECONDS", 60);
    qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((seconds + 600) * 1000LL));
    QApplication app(argc, argv);
    GuiStressTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "gui_stress_test.moc"
