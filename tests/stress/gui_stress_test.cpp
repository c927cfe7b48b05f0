// Random user events against the real window and the local site, with
// random delays and faults, sent as the window system sends a user's:
// clicks, double-clicks (press, release, press, release on one spot), drags,
// right-clicks and pop-up commands, the menu bar, keys to whatever has the
// focus, window shortcuts to the active window, the filter field, and
// Cancel, Esc, Enter or the close box in a dialog at any moment, also in
// its first 100 ms and while a flow processes events. After each sequence,
// at rest, what the program stored is judged against references that share
// no code with it: the site's own generator (tools/site/reference.py), the
// lhasa tool, Qt's Shift_JIS codec and a catalogue reader of the test's own.
//
//   ORVEL_STRESS_SECONDS    how long to run (default 60)
//   ORVEL_STRESS_SEED       the run's seed (default: from the clock)
//   ORVEL_STRESS_SEQUENCES  run this many sequences instead, whatever the time
//
// One seed gives the same sequences of events and site faults (what they
// meet depends on timing); a finding prints the command that replays it.
// Built with the sanitizers, any memory or undefined-behaviour error ends
// the run with a report.

#include "app/flows/flow.h"
#include "app/forms/PlayerForm.h"
#include "app/forms/catalogue_list.h"
#include "app/forms/file_list_box.h"
#include "app/forms/player_menus.h"
#include "fetch/forms/DlLzhDlg.h"
#include "update/forms/DlDataDlg.h"

#include "support/local_site.h"
#include "support/site_reference.h"
#include "support/window_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <sys/stat.h>

#include <array>
#include <map>
#include <optional>
#include <random>
#include <set>

using namespace orvel;

namespace {

// One genre with two pages and two small ones: 75 pieces, m00001..m00075.
const QString kGenreRows = QStringLiteral("12,3,0,0,0,0,0,0,0,0,0,60");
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

// A catalogue as a reader of this test's own reads the file: one record a
// line ended by CR LF, comma-separated fields, a field in double quotes when
// it holds blanks, commas or quotes (a quote doubled). Empty when the text
// is not such a catalogue.
std::optional<std::vector<QStringList>> ReadCatalogue(const std::string& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (!text.isEmpty() && !text.endsWith(QLatin1String("\r\n")))
        return std::nullopt;
    std::vector<QStringList> records;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        QStringList fields;
        qsizetype i = 0;
        while (true) {
            QString field;
            if (i < line.size() && line[i] == QLatin1Char('"')) {
                for (++i;; ++i) {
                    if (i >= line.size())
                        return std::nullopt;
                    if (line[i] == QLatin1Char('"')) {
                        if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"'))
                            ++i;
                        else
                            break;
                    }
                    field += line[i];
                }
                ++i;
            } else {
                while (i < line.size() && line[i] != QLatin1Char(','))
                    field += line[i++];
            }
            fields << field;
            if (i >= line.size())
                break;
            if (line[i] != QLatin1Char(','))
                return std::nullopt;
            ++i;
        }
        records.push_back(fields);
    }
    return records;
}

// "  12,345" -> 12345; -1 for anything else.
int Number(QString text)
{
    text.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : -1;
}

// A site for one sequence: a random delay and up to two faults.
QStringList RandomSiteArguments(std::mt19937& rng)
{
    const int delays[] = {0, 0, 20, 100, 300};
    QStringList args = {QStringLiteral("--genre-rows"), kGenreRows};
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

// What a user does; each starts a flow, or none.
enum TCommand {
    ClickRow,
    DragRows,
    RightClickRow, // then a pop-up command or Esc
    CtrlClickRow,
    ArrowKey,
    EnterKey,
    DoubleClickRow,
    CtrlU,
    CtrlM,
    EscKey,
    ClickFile,
    DoubleClickFile,
    ClickHeader,
    CtrlR,
    DataMenuCommand, // Force download or Force extract from the menu bar
    TypeInFilter,
    CommandCount
};

const std::array<const char*, CommandCount> CommandNames = {
    "click a row",    "drag",   "right-click",        "Ctrl+click",
    "arrow key",      "Enter",  "double-click a row", "Ctrl+U",
    "Ctrl+M",         "Esc",    "click a file",       "double-click a file",
    "click a header", "Ctrl+R", "Data menu",          "type in the filter"};

// The flows a user's event can start, as the program shows them.
enum TFlowKind { Update, Fetch, Extract, Play, FlowKinds };
const std::array<const char*, FlowKinds> FlowNames = {"update", "fetch", "extract", "play"};

// One planned event: what, where (fractions of the target in 1/1000) and
// how long after the previous one. Planned from the seed alone, so a seed
// repeats the events whatever the timing.
struct TPlannedEvent {
    int command = 0;
    int x = 0, y = 0;
    int choice = 0; // a pop-up command, a key, a modal answer
    int delayMs = 0;
};

std::vector<TPlannedEvent> PlanSequence(std::uint32_t seed)
{
    std::mt19937 rng(seed ^ 0x5eed5eedu);
    std::vector<TPlannedEvent> events(10 + rng() % 31);
    for (TPlannedEvent& e : events) {
        e.command = static_cast<int>(rng() % CommandCount);
        e.x = static_cast<int>(rng() % 1000);
        e.y = static_cast<int>(rng() % 1000);
        e.choice = static_cast<int>(rng() % 1000);
        e.delayMs = static_cast<int>(rng() % 120);
    }
    return events;
}

struct TFigures {
    int sequences = 0;
    int events = 0;
    int dialogs = 0;
    std::array<int, CommandCount> sent{};
    // Sent while the window was idle and the command could act.
    std::array<int, CommandCount> applicable{};
    std::array<std::array<int, FlowKinds>, CommandCount> started{};
    std::map<QString, int> cancels; // by dialog and stage
    QStringList findings;
};

// Every entry under a folder with its size, time and inode, by path.
std::map<QString, QString> Walk(const QString& root)
{
    std::map<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        // A folder by its being there: its time changes with what is in it.
        entries[path.mid(root.size() + 1)] = S_ISDIR(st.st_mode) ? QStringLiteral("folder")
                                                                 : QStringLiteral("%1 %2 %3.%4")
                                                                       .arg(st.st_size)
                                                                       .arg(st.st_ino)
                                                                       .arg(st.st_mtim.tv_sec)
                                                                       .arg(st.st_mtim.tv_nsec);
    }
    return entries;
}

// The folders of one run: the user's home, configuration, cache, temporary
// and runtime folders are all in it, so that any write is seen.
struct TStressRoot {
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString appName;
    QString ConfigDir() const { return Path("xdg") + QLatin1Char('/') + appName; }
    QString DataDir() const { return Path("data"); }
    QString Catalogue() const { return ConfigDir() + QStringLiteral("/orveldatabase.csv"); }
};

class TStress {
public:
    TStress(TStressRoot& root, TSiteReference& reference, TFigures& figures)
        : root_(root), reference_(reference), figures_(figures)
    {
    }

    void Attach(TTestWindow& window)
    {
        window_ = &window;
        // A flow that begins to act says so; one with nothing to do does not.
        const std::pair<const char*, TFlowKind> flows[] = {
            {"UpdateFlow", Update}, {"FetchFlow", Fetch}, {"ExtractFlow", Extract}, {"PlayFlow", Play}};
        for (const auto& [name, kind] : flows) {
            TFlow* flow = window.form->findChild<TFlow*>(QString::fromLatin1(name));
            QVERIFY2(flow, name);
            QObject::connect(flow, &TFlow::started, window.form.get(), [this, kind = kind] { ++flowsStarted_[kind]; });
        }
        // A score Muse cannot be started on is told at once, without a flow.
        QObject::connect(window.form.get(), &TOrvelPlayerForm::statusShown, window.form.get(),
                         [this](const QString& text) {
                             if (text.startsWith(QLatin1String("Cannot play ")))
                                 ++flowsStarted_[Play];
                         });
    }

    void Run(std::uint32_t seed, const std::string& siteBase)
    {
        seed_ = seed;
        Seam(*window_).SetSite(siteBase, siteBase);
        const std::vector<TPlannedEvent> plan = PlanSequence(seed);
        std::size_t next = 0;
        bool finishing = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (next < plan.size()) {
                const TPlannedEvent& event = plan[next++];
                ++figures_.events;
                // Armed before acting: the next event may come while this
                // one runs a flow that processes events.
                timer.start(event.delayMs);
                Act(event);
                return;
            }
            // The events are spent: whatever is still open is cancelled, so
            // no wait lasts longer than a stalled site lets it.
            finishing = true;
            timer.start(50);
            Finish();
        });
        timer.start(0);
        // The timer fires inside whatever loop runs: the main one, a dialog's,
        // or a flow's own event processing.
        QElapsedTimer clock;
        clock.start();
        while (!(finishing && AtRest()) && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        timer.stop();
        if (!AtRest())
            Finding("the program did not come to rest within a minute");
        QTest::qWait(50);
    }

    void Check()
    {
        TOrvelPlayerForm& form = **window_;
        // The pane shows the selected row's folder, and nothing without one.
        const std::string selected = form.SelectedFileName();
        const QString shown = Seam(form).Files()->Directory();
        if (shown != (selected.empty() ? QString() : form.MusicFolderFor(selected)))
            Finding(QStringLiteral("the pane shows %1, the selected row is %2")
                        .arg(shown, QString::fromStdString(selected)));

        const QString lzh = root_.DataDir() + QStringLiteral("/lzh/");
        const QString mus = root_.DataDir() + QStringLiteral("/mus/");
        const QStringList archives = QDir(lzh).entryList(QDir::Files | QDir::Hidden);

        // The catalogue file is the site's catalogue, as its generator made
        // it, with no '+' on a piece whose archive is not on disk.
        const std::string catalogue = ReadBytes(root_.Catalogue());
        CheckCatalogue(catalogue, archives);
        const QString copy = root_.DataDir() + QStringLiteral("/orveldatabase.csv");
        if (QFileInfo::exists(copy) && ReadBytes(copy) != catalogue)
            Finding("the catalogue copy in the data directory differs from the catalogue");
        // So do the marks the list shows.
        for (int row = 0; row < Seam(form).ListModel()->rowCount(); ++row) {
            const QString file = Seam(form).ListModel()->index(row, 9).data().toString();
            const QString mark = Seam(form).ListModel()->index(row, 0).data().toString();
            if (mark != (archives.contains(file) ? QStringLiteral("+") : QString()))
                Finding(QStringLiteral("the list marks %1 '%2' with%3 its archive on disk")
                            .arg(file, mark, archives.contains(file) ? QString() : QStringLiteral("out")));
        }

        // Archives are the generator's bytes; a piece's folder holds what
        // the lhasa tool extracts from its archive.
        for (const QString& name : archives) {
            const std::string expected = reference_.Archive(name);
            if (expected.empty())
                Finding("no piece of the site is " + name);
            else if (ReadBytes(lzh + name) != expected)
                Finding("archive " + name + " differs from the site's");
        }
        for (const QString& folder : QDir(mus).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QStringList files =
                QDir(mus + folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            if (files.isEmpty())
                continue;
            const auto& expected = reference_.Files(folder + QStringLiteral(".lzh"));
            if (expected.empty()) {
                Finding("mus/" + folder + " is no piece's folder");
                continue;
            }
            QStringList names;
            for (const auto& [name, bytes] : expected) {
                names << name;
                if (ReadBytes(mus + folder + QLatin1Char('/') + name) != bytes)
                    Finding("mus/" + folder + "/" + name + " differs from what lhasa extracts from " + folder + ".lzh");
            }
            if (files != names)
                Finding("mus/" + folder + " holds " + files.join(", ") + ", its archive " + names.join(", "));
        }
    }

    // Anything changed outside the data directory and the program's own
    // configuration folder since the last call is a finding.
    void CheckNothingOutside()
    {
        const std::map<QString, QString> now = Walk(root_.dir.path());
        const QString data = QStringLiteral("data");
        const QString config = QStringLiteral("xdg/") + root_.appName;
        const auto ours = [&](const QString& path) {
            return path == data || path.startsWith(data + QLatin1Char('/')) || path == config ||
                   path.startsWith(config + QLatin1Char('/')) || path.startsWith(QLatin1String("reference/")) ||
                   path == QLatin1String("reference");
        };
        std::set<QString> paths;
        for (const auto& entry : walked_)
            paths.insert(entry.first);
        for (const auto& entry : now)
            paths.insert(entry.first);
        for (const QString& path : paths) {
            const auto before = walked_.find(path);
            const auto after = now.find(path);
            if (path.endsWith(QLatin1String(".tmp")) && after != now.end())
                Finding("temporary file left: " + path);
            if (ours(path) || walked_.empty())
                continue;
            if (before == walked_.end())
                Finding("written outside the program's folders: " + path);
            else if (after == now.end())
                Finding("removed outside the program's folders: " + path);
            else if (before->second != after->second)
                Finding("changed outside the program's folders: " + path + " (" + before->second + " -> " +
                        after->second + ")");
        }
        walked_ = now;
    }

    void Finding(const QString& what)
    {
        figures_.findings << QStringLiteral("[sequence %1, seed %2] %3").arg(sequence_).arg(seed_).arg(what);
        qWarning("finding: %s", qPrintable(what));
    }

    void SetSequence(int sequence) { sequence_ = sequence; }

private:
    TOrvelPlayerForm& Form() const { return **window_; }
    QWindow* MainWindow() const { return Form().windowHandle(); }

    bool AtRest() const
    {
        return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() && !Seam(*window_).Busy();
    }

    // The main window active, as a user's click on it makes it.
    void Activate()
    {
        if (QGuiApplication::focusWindow() == MainWindow())
            return;
        Form().activateWindow();
        QApplication::setActiveWindow(&Form());
        QElapsedTimer clock;
        clock.start();
        while (QGuiApplication::focusWindow() != MainWindow() && clock.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // A point of widget in its window, from fractions in 1/1000.
    static QPoint At(const QWidget* widget, int x, int y)
    {
        const QPoint local(1 + x * std::max(widget->width() - 2, 1) / 1000,
                           1 + y * std::max(widget->height() - 2, 1) / 1000);
        return widget->mapTo(widget->window(), local);
    }

    // A key as the window system sends it: to the focused window, which
    // hands it to its focused widget or runs its shortcut.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWindow* target = QGuiApplication::focusWindow();
        if (target)
            QTest::keyClick(target, key, modifiers);
    }

    void Click(QWidget* widget, QPoint inWindow, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(widget->window()->windowHandle(), button, modifiers, inWindow);
    }

    // Press, release, press, release on one spot: the window system makes
    // the second press a double-click.
    void DoubleClick(QWidget* widget, QPoint inWindow)
    {
        QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow);
    }

    int Pick(const TPlannedEvent& e, int n) const { return e.choice % n; }

    void AnswerModal(QWidget* modal, const TPlannedEvent* e)
    {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The error report's Cancel ends the program: only OK is pressed.
            if (box->objectName() == QLatin1String("ErrorReport"))
                Finding("error report: " + box->text().section('\n', 0, 0));
            else if (!box->text().startsWith(QLatin1String("Database mismatch occurred.")))
                Finding("unexpected message: " + box->text());
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (ok)
                Click(ok, ok->mapTo(box, ok->rect().center()));
            if (box->isVisible())
                box->done(QMessageBox::Ok);
            return;
        }
        if (auto* dialog = qobject_cast<TDownloadDialog*>(modal)) {
            if (e && Pick(*e, 4) != 0)
                return; // let it run a while
            const QString stage =
                QStringLiteral("%1, %2").arg(qobject_cast<TDownloadDatabaseDialog*>(dialog) ? "update" : "fetch",
                                             dialog->StartTimer->isActive() ? "before its task" : "during its task");
            switch (e ? e->choice / 4 % 4 : 0) {
            case 0: {
                QPushButton* cancel = dialog->CancelButton;
                Click(cancel, cancel->mapTo(dialog, cancel->rect().center()));
                break;
            }
            case 1: QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape); break;
            case 2: QTest::keyClick(dialog->windowHandle(), Qt::Key_Return); break; // Cancel is the default
            default:
                dialog->close(); // the close box: ignored while the task runs
                return;
            }
            ++figures_.cancels[stage];
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            Finding("unexpected dialog: " + dialog->windowTitle());
            dialog->reject();
        }
    }

    void Finish()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget())
            AnswerModal(modal, nullptr);
    }

    // Whether the selected piece's archive is on disk.
    bool SelectedHasArchive() const
    {
        const std::string file = Form().SelectedFileName();
        return !file.empty() &&
               QFileInfo::exists(root_.DataDir() + QStringLiteral("/lzh/") + QString::fromStdString(file));
    }

    bool ScoreSelectedInPane() const
    {
        return Seam(Form()).Files()->FileName().endsWith(QLatin1String(".mus"), Qt::CaseInsensitive);
    }

    void Act(const TPlannedEvent& e)
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (qobject_cast<TDownloadDialog*>(modal) && modal != lastDialog_) {
                lastDialog_ = modal;
                ++figures_.dialogs;
            }
            AnswerModal(modal, &e);
            return;
        }
        lastDialog_ = nullptr;
        // An event that comes while another is being sent (its click or key
        // processes events) is spent: a user does one thing at a time.
        if (acting_)
            return;
        acting_ = true;
        const auto done = qScopeGuard([this] { acting_ = false; });
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (auto* menu = qobject_cast<QMenu*>(popup))
                ChooseFromMenu(menu, e.choice);
            else
                popup->close();
            return;
        }
        if (Seam(Form()).Busy())
            return; // a flow that processes events, with no dialog of its own

        // What is sent at rest is a command; whether it may act, and which
        // flow it then starts, is judged from what the user sees.
        Activate();
        const auto command = static_cast<TCommand>(e.command);
        ++figures_.sent[command];
        std::optional<TFlowKind> expected;
        QWidget* viewport = Seam(Form()).List()->viewport();
        TFileListBox* files = Seam(Form()).Files();
        const auto startedBefore = flowsStarted_;

        switch (command) {
        case ClickRow: Click(viewport, At(viewport, e.x, e.y)); break;
        case DragRows: {
            QWindow* window = MainWindow();
            QTest::mousePress(window, Qt::LeftButton, {}, At(viewport, e.x, e.y));
            QTest::mouseMove(window, At(viewport, e.choice, e.y));
            QTest::mouseRelease(window, Qt::LeftButton, {}, At(viewport, e.choice, e.y));
            break;
        }
        case RightClickRow: Click(viewport, At(viewport, e.x, e.y), Qt::RightButton); break;
        case CtrlClickRow: Click(viewport, At(viewport, e.x, e.y), Qt::LeftButton, Qt::ControlModifier); break;
        case ArrowKey: {
            const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
            Key(keys[Pick(e, 5)]);
            break;
        }
        case EnterKey:
            if (QApplication::focusWidget() == Seam(Form()).List() && !Form().SelectedFileName().empty() &&
                !SelectedHasArchive())
                expected = Fetch;
            else if (QApplication::focusWidget() == files && ScoreSelectedInPane())
                expected = Play;
            Key(Qt::Key_Return);
            break;
        case DoubleClickRow: {
            const QPoint at = At(viewport, e.x, e.y);
            const QModelIndex row = Seam(Form()).List()->indexAt(viewport->mapFrom(viewport->window(), at));
            if (row.isValid()) {
                const QString file = Seam(Form()).ListModel()->index(row.row(), 9).data().toString();
                if (!QFileInfo::exists(root_.DataDir() + QStringLiteral("/lzh/") + file))
                    expected = Fetch;
            }
            DoubleClick(viewport, at);
            break;
        }
        case CtrlU:
            expected = Update;
            Key(Qt::Key_U, Qt::ControlModifier);
            break;
        case CtrlM:
            if (ScoreSelectedInPane())
                expected = Play;
            Key(Qt::Key_M, Qt::ControlModifier);
            break;
        case EscKey: Key(Qt::Key_Escape); break;
        case ClickFile:
            if (files->count() > 0)
                Click(files,
                      files->viewport()->mapTo(&Form(),
                                               files->visualItemRect(files->item(Pick(e, files->count()))).center()),
                      e.x % 4 == 0 ? Qt::RightButton : Qt::LeftButton,
                      e.y % 4 == 0 ? Qt::ControlModifier : Qt::NoModifier);
            break;
        case DoubleClickFile:
            if (files->count() > 0) {
                QListWidgetItem* item = files->item(Pick(e, files->count()));
                if (item->text().endsWith(QLatin1String(".mus"), Qt::CaseInsensitive))
                    expected = Play;
                DoubleClick(files, files->viewport()->mapTo(&Form(), files->visualItemRect(item).center()));
            }
            break;
        case ClickHeader: {
            QHeaderView* header = Seam(Form()).List()->header();
            const int section = Pick(e, 10);
            Click(header, header->viewport()->mapTo(&Form(), QPoint(header->sectionViewportPosition(section) +
                                                                        header->sectionSize(section) / 2,
                                                                    header->height() / 2)));
            break;
        }
        case CtrlR: Key(Qt::Key_R, Qt::ControlModifier); break;
        case DataMenuCommand: {
            const bool force = Pick(e, 2) == 0;
            if (!Form().SelectedFileName().empty() && (force || SelectedHasArchive()))
                expected = force ? Fetch : Extract;
            QMenuBar* bar = Form().menuBar();
            QMenu* data = Form().findChild<QMenu*>(QStringLiteral("DataMenu"));
            Click(bar, bar->mapTo(&Form(), bar->actionGeometry(data->menuAction()).center()));
            QAction* item =
                force ? Seam(Form()).Menus().ForceDownloadCommand : Seam(Form()).Menus().ForceExtractCommand;
            QElapsedTimer clock;
            clock.start();
            while (!data->isVisible() && clock.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (data->isVisible())
                QTest::mouseClick(data->windowHandle(), Qt::LeftButton, {}, data->actionGeometry(item).center());
            else
                Finding("the Data menu did not open");
            break;
        }
        case TypeInFilter: {
            QLineEdit* filter = Seam(Form()).Filter();
            Click(filter, filter->mapTo(&Form(), filter->rect().center()));
            // A digit of the files' numbers, a letter, Backspace or Esc.
            const Qt::Key keys[] = {Qt::Key_0, Qt::Key_1,         Qt::Key_5,     Qt::Key_7,
                                    Qt::Key_M, Qt::Key_Backspace, Qt::Key_Escape};
            Key(keys[Pick(e, 7)]);
            break;
        }
        case CommandCount: break;
        }

        // The flow began inside the event; it goes on on its own, its dialog
        // answered by later events.
        if (expected)
            ++figures_.applicable[command];
        for (int flow = 0; flow < FlowKinds; ++flow)
            figures_.started[command][flow] += flowsStarted_[flow] - startedBefore[flow];
        if (expected && flowsStarted_[*expected] == startedBefore[*expected])
            Finding(QStringLiteral("%1 started no %2").arg(CommandNames[command], FlowNames[*expected]));
    }

    void ChooseFromMenu(QMenu* menu, int choice)
    {
        // Esc now and then, else an item by a click on it.
        QList<QAction*> items;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isVisible())
                items << action;
        if (choice % 4 == 0 || items.isEmpty()) {
            QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
            return;
        }
        QAction* item = items[choice % items.size()];
        const std::string selected = Form().SelectedFileName();
        const bool hasArchive = SelectedHasArchive();
        const auto startedBefore = flowsStarted_;
        const TPlayerMenus& m = Seam(Form()).Menus();
        std::optional<TFlowKind> expected;
        if (!selected.empty() && item->isEnabled()) {
            if (item == m.ForceDownloadPopupCommand || (item == m.DownloadAndExtractPopupCommand && !hasArchive))
                expected = Fetch;
            else if (item == m.ForceExtractPopupCommand && hasArchive)
                expected = Extract;
        }
        if (item == m.PlayPopupCommand && ScoreSelectedInPane())
            expected = Play;
        ++figures_.sent[RightClickRow];
        if (expected)
            ++figures_.applicable[RightClickRow];
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(item).center());
        for (int flow = 0; flow < FlowKinds; ++flow)
            figures_.started[RightClickRow][flow] += flowsStarted_[flow] - startedBefore[flow];
        if (expected && flowsStarted_[*expected] == startedBefore[*expected])
            Finding(QStringLiteral("the pop-up's \"%1\" started no %2").arg(item->text(), FlowNames[*expected]));
    }

    void CheckCatalogue(const std::string& bytes, const QStringList& archives)
    {
        const auto records = ReadCatalogue(bytes);
        if (!records) {
            Finding("the catalogue file is no catalogue");
            return;
        }
        const auto& pieces = reference_.Pieces();
        if (records->size() != pieces.size()) {
            Finding(
                QStringLiteral("the catalogue holds %1 pieces, the site %2").arg(records->size()).arg(pieces.size()));
            return;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const QStringList& r = (*records)[i];
            const TSiteReference::Piece& p = pieces[i];
            const QStringList date = p.date.split(QLatin1Char('/'));
            const QStringList shownDate = r.value(5).split(QLatin1Char('/'));
            const bool same =
                r.size() == 11 && (r[1].trimmed() == p.star.trimmed()) && r[2] == p.title && r[3] == p.genre &&
                r[4] == p.author && shownDate.size() == 3 && shownDate[0].toInt() == date.value(0).toInt() &&
                shownDate[1].toInt() == date.value(1).toInt() && shownDate[2].toInt() == date.value(2).toInt() &&
                r[6].trimmed() == p.time && Number(r[7]) == p.members && Number(r[8]) == p.size &&
                Number(r[9]) == p.number && r[10] == p.file;
            if (!same) {
                Finding(QStringLiteral("catalogue record %1 is \"%2\", the site's piece %3 \"%4\"")
                            .arg(i + 1)
                            .arg(r.join(QLatin1Char(',')))
                            .arg(p.number)
                            .arg(QStringList{p.star, p.title, p.genre, p.author, p.date, p.time,
                                             QString::number(p.members), QString::number(p.size), p.file}
                                     .join(QLatin1Char(','))));
                continue;
            }
            // The file keeps the marks of its last update; archives fetched
            // since are marked at the next start. A mark without its archive
            // is wrong at any time, as is one of a download under way.
            if (!(r[0].isEmpty() || (r[0] == QLatin1String("+") && archives.contains(p.file))))
                Finding(QStringLiteral("the catalogue marks %1 '%2' with%3 its archive on disk")
                            .arg(p.file, r[0], archives.contains(p.file) ? QString() : QStringLiteral("out")));
        }
    }

    TStressRoot& root_;
    TSiteReference& reference_;
    TFigures& figures_;
    TTestWindow* window_ = nullptr;
    QWidget* lastDialog_ = nullptr;
    bool acting_ = false;
    std::array<int, FlowKinds> flowsStarted_{};
    std::map<QString, QString> walked_;
    std::uint32_t seed_ = 0;
    int sequence_ = 0;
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

TStressRoot* stressRoot = nullptr;

} // namespace

class GuiStressTest : public QObject {
    Q_OBJECT

private slots:
    void randomUserEvents();
};

void GuiStressTest::randomUserEvents()
{
    previousHandler = qInstallMessageHandler(QuietPlatformNotes);
    const int seconds = EnvInt("ORVEL_STRESS_SECONDS", 60);
    const int sequences = EnvInt("ORVEL_STRESS_SEQUENCES", 0);
    const auto firstSeed =
        static_cast<std::uint32_t>(EnvInt("ORVEL_STRESS_SEED", int(QDateTime::currentMSecsSinceEpoch() & 0x7fffffff)));
    qInfo(
        "stress: %s, seed %u",
        qPrintable(sequences > 0 ? QStringLiteral("%1 sequences").arg(sequences) : QStringLiteral("%1 s").arg(seconds)),
        firstSeed);

    TStressRoot& root = *stressRoot;
    root.appName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QDir().mkpath(root.ConfigDir());
    QDir().mkpath(root.DataDir());
    // A player that does nothing: Ctrl+M starts it. Transfers that get no
    // byte end after 5 s.
    const QString player = root.Path("muse-player");
    WriteBytes(player, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteBytes(root.ConfigDir() + "/orvelplayer.ini", "[orvelplayer]\nDataDir=" + root.DataDir().toStdString() +
                                                          "\n[Muse]\nMusePath=" + player.toStdString() +
                                                          "\nMuseOptions=33\n[Network]\nStallSeconds=5\n");

    TSiteReference reference(root.Path("reference"), kGenreRows);
    QCOMPARE(int(reference.Pieces().size()), kPieces);
    TLocalSite calm(
        {QStringLiteral("--genre-rows"), kGenreRows, QStringLiteral("--max-seconds"), QStringLiteral("86400")});
    QVERIFY(calm.IsRunning());
    TFigures figures;
    TStress stress(root, reference, figures);
    stress.CheckNothingOutside();

    QElapsedTimer clock;
    clock.start();
    const auto more = [&] {
        return sequences > 0 ? figures.sequences < sequences : clock.elapsed() < seconds * 1000LL;
    };
    int findingsBefore = 0;
    while (more()) {
        auto window = StartWindow();
        stress.Attach(window);
        Seam(window).List()->setFocus();
        if (figures.sequences == 0) {
            // A catalogue to start from.
            Seam(window).SetSite(calm.BaseUrl(), calm.BaseUrl());
            Seam(window).Menus().UpdateDatabaseCommand->trigger();
            QVERIFY(WaitForIdle(window));
            QCOMPARE(window->Catalogue().MasterDatabase().Count(), kPieces);
        }
        // A few sequences per run of the window, then shut-down and start-up.
        for (int i = 0; i < 6 && more(); ++i) {
            const std::uint32_t seed = firstSeed + static_cast<std::uint32_t>(figures.sequences);
            std::mt19937 rng(seed);
            TLocalSite site(RandomSiteArguments(rng));
            QVERIFY(site.IsRunning());
            stress.SetSequence(figures.sequences + 1);
            stress.Run(seed, site.BaseUrl());
            stress.Check();
            stress.CheckNothingOutside();
            ++figures.sequences;
            if (figures.findings.size() > findingsBefore) {
                findingsBefore = int(figures.findings.size());
                qWarning("replay: ORVEL_STRESS_SEED=%u ORVEL_STRESS_SEQUENCES=%d QT_QPA_PLATFORM=offscreen %s",
                         firstSeed, figures.sequences, qPrintable(QCoreApplication::applicationFilePath()));
            }
        }
        window->FormDestroy();
        window.downloadDatabase->FormDestroy();
        window.downloadLzh->FormDestroy();
    }
    stress.CheckNothingOutside();

    // Every command that could start a flow started it at least once.
    QStringList counts;
    for (int c = 0; c < CommandCount; ++c) {
        QStringList flows;
        for (int f = 0; f < FlowKinds; ++f)
            if (figures.started[c][f] > 0)
                flows << QStringLiteral("%1 %2").arg(figures.started[c][f]).arg(FlowNames[f]);
        counts << QStringLiteral("  %1: sent %2, could act %3, started %4")
                      .arg(CommandNames[c])
                      .arg(figures.sent[c])
                      .arg(figures.applicable[c])
                      .arg(flows.isEmpty() ? QStringLiteral("nothing") : flows.join(", "));
        if (figures.applicable[c] > 0 && flows.isEmpty())
            figures.findings << QStringLiteral("%1 never started its flow").arg(CommandNames[c]);
    }
    QStringList cancels;
    for (const auto& [stage, count] : figures.cancels)
        cancels << QStringLiteral("%1 in %2").arg(count).arg(stage);
    qInfo("stress: %d sequences, %d events, %d download dialogs, %d findings\n%s\n  cancels: %s", figures.sequences,
          figures.events, figures.dialogs, int(figures.findings.size()), qPrintable(counts.join('\n')),
          qPrintable(cancels.join(", ")));
    for (const TCommand c : {CtrlU, EnterKey, DoubleClickRow, DataMenuCommand, RightClickRow})
        if (figures.applicable[c] == 0 && figures.sequences >= 20)
            figures.findings << QStringLiteral("%1 was never sent where it could act").arg(CommandNames[c]);
    QCOMPARE(figures.findings, QStringList());
}

int main(int argc, char** argv)
{
    // Qt Test ends a test function after five minutes unless told otherwise.
    const int seconds = EnvInt("ORVEL_STRESS_SECONDS", 60);
    qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((seconds + 900) * 1000LL));
    // Every folder a program may write to without asking is in the run's own
    // folder, set before anything starts.
    TStressRoot root;
    stressRoot = &root;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},  {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_DATA_HOME", "xdg"},
        {"TMPDIR", "tmp"}, {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [variable, name] : folders) {
        QDir().mkpath(root.Path(name));
        qputenv(variable, root.Path(name).toUtf8());
    }
    QFile::setPermissions(root.Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(root.Path("cwd"));
    QDir::setCurrent(root.Path("cwd"));
    QApplication app(argc, argv);
    GuiStressTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "gui_stress_test.moc"
