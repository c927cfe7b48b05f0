// Random user events against the real window and the local site, with
// random delays and faults, sent as the window system sends a user's:
// clicks, double-clicks (press, release, press, release on one spot), drags,
// right-clicks and pop-up commands, the menu bar, keys to whatever has the
// focus, window shortcuts to the active window, the filter field, and
// Cancel, Esc, Enter or the close box in a dialog at any moment, also in
// its first 100 ms and while a flow processes events, and Cancel in the
// status bar while a save or an extraction runs. After each sequence, at
// rest, what the program stored, showed and played is judged against
// references that share no code with it: the site's own generator
// (tools/site/reference.py) and archives of the test's own made with the
// site's LZH writer, the lhasa tool, Qt's Shift_JIS codec, a catalogue
// reader of the test's own and what a stand-in for Muse recorded.
//
//   ORVEL_STRESS_SECONDS    how long to run (default 60)
//   ORVEL_STRESS_SEED       the run's seed (default: from the clock)
//   ORVEL_STRESS_SEQUENCES  run this many sequences instead, whatever the time
//   ORVEL_STRESS_LANGUAGE   ja: the window speaks the desktop's language,
//                           which the locale (LANG, LC_ALL ...) must make
//                           Japanese; otherwise English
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
#include "base/translations.h"
#include "fetch/forms/DlLzhDlg.h"
#include "ui/job_status.h"
#include "update/forms/DlDataDlg.h"

#include "support/local_site.h"
#include "support/site_reference.h"
#include "support/window_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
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
// The run's [Network] StallSeconds, and how much longer a transfer that
// receives nothing may stay open before that is a finding.
constexpr int kStallSeconds = 5;
constexpr int kStallMarginSeconds = 10;
// The switches of the run's MuseOptions=33, as Muse receives them.
const QStringList kMuseSwitches = {QStringLiteral("*a"), QStringLiteral("*p")};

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

// A piece's folder under mus/, by the site's file name as its generator
// writes it ("m00008.lzh" -> "m00008").
QString PieceFolder(const QString& dataDir, const QString& file)
{
    return dataDir + QStringLiteral("/mus/") +
           (file.endsWith(QLatin1String(".lzh")) ? file.chopped(4) : QStringLiteral("?") + file);
}

// Every fourth piece is served from an archive of this test's own, written
// with the site's LZH writer: three scores (so that which one plays
// matters), a text with every kind of line end and one with a line past the
// pane's bound, cut inside a two-byte character.
bool IsOwnArchive(int number)
{
    return number % 4 == 0;
}

bool WriteOwnArchives(const QString& folder)
{
    QStringList arguments = {QStringLiteral("-c"), QStringLiteral(R"(
import sys
sys.path.insert(0, sys.argv[1])
import lzh
def sj(text):
    return text.encode("shift_jis")
for n in map(int, sys.argv[3:]):
    stem = f"m{n:05d}"
    members = [
        lzh.entry(b"intro.mus", sj(f"; 前奏 {stem}\r\n#title 前奏\r\nA t96 o5 l4 c g e g\r\n"), level=1),
        lzh.entry(f"{stem}.mus".encode(), sj(f"; 組曲 第{n}番\r\n#title 組曲 {n}\r\nA t120 o4 l8 cdefgab>c<\r\n"),
                  level=1, method=b"-lh5-"),
        lzh.entry(sj("終曲.mus"), sj(f"; 終曲 {stem}\r\n#title 終曲\nA t80 o4 l2 c<g>c\r"), level=2),
        lzh.entry(sj("説明.txt"), sj(f"組曲 {n}\r\n三つの楽章\n前奏、本曲、終曲\r最後の行"), level=2),
        lzh.entry(sj("長い行.txt"), sj("A" + "音" * 3000 + "\r\n短い行\r\n"), level=2, method=b"-lh5-"),
    ]
    with open(f"{sys.argv[2]}/{stem}.lzh", "wb") as f:
        f.write(lzh.archive(members))
)"),
                             QStringLiteral(ORVEL_TOOLS_DIR "/site"), folder};
    for (int number = 1; number <= kPieces; ++number)
        if (IsOwnArchive(number))
            arguments << QString::number(number);
    return RunTool(QStringLiteral("python3"), arguments) == 0;
}

// The site serves the test's own archives for their pieces.
QStringList OwnArchiveArguments(const QString& folder)
{
    QStringList args;
    for (int number = 1; number <= kPieces; ++number)
        if (IsOwnArchive(number))
            args << QStringLiteral("--big-archive")
                 << QStringLiteral("%1=%2/%3").arg(number).arg(folder, PieceFile(number));
    return args;
}

// "6001" -> "6,001".
QString Grouped(qsizetype n)
{
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

// What the file pane shows of a file's bytes, by the rule its documentation
// gives: lines end at CR LF, a lone CR or a lone LF, and each is shown with
// a line end; of a line longer than 4,096 bytes the first 4,096 that split no
// two-byte character (lead bytes 0x81-0x9F and 0xE0-0xFC), then "[Only the
// first N of M bytes of this line are shown.]"; decoded by Qt's Shift_JIS
// codec. Nothing for a file past the pane's 2 MiB or 20,000 lines, which
// the test's files never are.
std::optional<QString> PaneTextOf(const std::string& bytes)
{
    constexpr std::size_t kLineBytes = 4096;
    if (bytes.size() > 2 * 1024 * 1024)
        return std::nullopt;
    QString text;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (++lines > 20000)
            return std::nullopt;
        QString note;
        if (line.size() > kLineBytes) {
            std::size_t kept = 0;
            while (kept < line.size()) {
                const auto lead = static_cast<unsigned char>(line[kept]);
                const std::size_t width = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
                if (kept + width > kLineBytes)
                    break;
                kept += width;
            }
            note = QCoreApplication::translate("TPaneText", " [Only the first %1 of %2 bytes of this line are shown.]")
                       .arg(Grouped(qsizetype(kept)), Grouped(qsizetype(line.size())));
            line.resize(kept);
        }
        QStringDecoder shiftJis("Shift_JIS");
        text += shiftJis(QByteArray::fromStdString(line)) + note + QLatin1Char('\n');
    }
    return text;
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

// What the window says, in the language the run speaks: the program's
// English text, as the program writes it, through the translation the run
// installed. In English that is the text itself, so the English run pins
// the wording (but for the plural forms, which come from the program's
// English translation and are pinned by the flows' tests); in Japanese
// (ORVEL_STRESS_LANGUAGE) it is the translation, and every judgement below
// reads the outcome the same way.
QString Said(const char* context, const char* source, int n = -1)
{
    return QCoreApplication::translate(context, source, nullptr, n);
}

// A said text as a regular expression: each %L1, %L2 ... captures a number,
// each %1, %2 ... the pattern args gives for it or any text. Groups count
// from the left, the args' own groups included.
QString Pattern(const QString& said, const QStringList& args = {})
{
    static const QRegularExpression marker(QStringLiteral("%(L?)([1-9])"));
    QString pattern;
    qsizetype at = 0;
    for (auto it = marker.globalMatch(said); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        pattern += QRegularExpression::escape(said.mid(at, m.capturedStart() - at));
        const qsizetype index = m.captured(2).toInt() - 1;
        if (index < args.size() && !args[index].isEmpty())
            pattern += args[index];
        else
            pattern += m.captured(1).isEmpty() ? QStringLiteral("(.+?)") : QStringLiteral("([\\d,]+)");
        at = m.capturedEnd();
    }
    return pattern + QRegularExpression::escape(said.mid(at));
}

// The same for a text said of a count (%Ln), whatever the count.
QString CountPattern(const char* context, const char* source)
{
    const QString said = Said(context, source, 98765);
    for (const QString& number : {QLocale().toString(98765), QStringLiteral("98765")}) {
        const qsizetype at = said.indexOf(number);
        if (at >= 0)
            return QRegularExpression::escape(said.left(at)) + QStringLiteral("([\\d,]+)") +
                   QRegularExpression::escape(said.mid(at + number.size()));
    }
    return QRegularExpression::escape(said);
}

// "3 of 75": where a batch is.
QString WherePattern()
{
    return Pattern(Said("orvel::TBatchFetchFlow", "%L1 of %L2"));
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
    FetchShownKey,  // Ctrl+Shift+D, its question answered by a later event
    FetchShownMenu, // Data > Fetch shown pieces ...
    ShowNewMenu,    // Data > Show new pieces
    ShowNewStatus,  // a click on the status line
    CancelBatch,    // the batch's Cancel in the status bar
    QuitKey,        // Ctrl+Q or File > Quit while a batch runs
    CommandCount
};

const std::array<const char*, CommandCount> CommandNames = {"click a row",
                                                            "drag",
                                                            "right-click",
                                                            "Ctrl+click",
                                                            "arrow key",
                                                            "Enter",
                                                            "double-click a row",
                                                            "Ctrl+U",
                                                            "Ctrl+M",
                                                            "Esc",
                                                            "click a file",
                                                            "double-click a file",
                                                            "click a header",
                                                            "Ctrl+R",
                                                            "Data menu",
                                                            "type in the filter",
                                                            "Ctrl+Shift+D",
                                                            "Data > Fetch shown pieces",
                                                            "Data > Show new pieces",
                                                            "click the status line",
                                                            "Cancel in the status bar",
                                                            "Quit"};

// The flows a user's event can start, as the program shows them.
// Besides the flows, what the batch's commands bring about: the new pieces
// shown, the question whether to stop the batch, a batch that ends cancelled.
enum TFlowKind { Update, Fetch, Extract, Play, Batch, NewPieces, StopAsked, BatchCancelled, FlowKinds };
const std::array<const char*, FlowKinds> FlowNames = {
    "update",         "fetch", "extract", "play", "batch", "view of the new pieces", "question to stop the batch",
    "cancelled batch"};

// One planned event: what, where (fractions of the target in 1/1000) and
// how long after the previous one. Planned from the seed alone, so a seed
// repeats the events whatever the timing.
struct TPlannedEvent {
    int command = 0;
    int x = 0, y = 0;
    int choice = 0; // a pop-up command, a key, a modal answer
    int delayMs = 0;
    // The piece whose row a click aims at, found where the row is when the
    // click is sent (as a user looks before clicking): the list may have
    // moved since the plan was made. Empty: y as planned.
    QString row = {};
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

// The ways a user starts each flow: the commands that can act, with the
// flows each can start. Every one is sent where it can act at least once
// in every run, whatever its length.
const std::pair<TCommand, TFlowKind> kWays[] = {{CtrlU, Update},
                                                {EnterKey, Fetch},
                                                {EnterKey, Play},
                                                {DoubleClickRow, Fetch},
                                                {CtrlM, Play},
                                                {DoubleClickFile, Play},
                                                {DataMenuCommand, Fetch},
                                                {DataMenuCommand, Extract},
                                                {RightClickRow, Fetch},
                                                {RightClickRow, Extract},
                                                {RightClickRow, Play},
                                                {FetchShownKey, Batch},
                                                {FetchShownMenu, Batch},
                                                {ShowNewMenu, NewPieces},
                                                {ShowNewStatus, NewPieces},
                                                {QuitKey, StopAsked},
                                                {CancelBatch, BatchCancelled}};

struct TFigures {
    int sequences = 0;
    int events = 0;
    int dialogs = 0;
    int plays = 0; // starts Muse recorded
    std::array<int, CommandCount> sent{};
    // Sent while the window was idle and the command could act, by the flow
    // it could start.
    std::array<std::array<int, FlowKinds>, CommandCount> couldAct{};
    std::array<std::array<int, FlowKinds>, CommandCount> started{};
    // Plays the program refused ("Cannot play ...").
    std::array<int, CommandCount> refused{};
    // Refused while a batch ran ("Fetching the shown pieces (...").
    std::array<int, CommandCount> refusedForBatch{};
    // Batches: answered No, started, and how each ended.
    int batchesDeclined = 0;
    std::map<QString, int> batchEnds;
    int batchPieces = 0; // fetched by batches
    int quitYes = 0;     // Quit answered Yes during a batch
    // Deleted and dropped from the catalogue between runs of the window.
    int tidied = 0;
    int dropped = 0;
    std::map<QString, int> cancels; // by dialog and stage; the test's own apart
    QStringList findings;

    int CouldAct(int command) const
    {
        int n = 0;
        for (const int k : couldAct[static_cast<std::size_t>(command)])
            n += k;
        return n;
    }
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
    // Where the stand-in for Muse records each start.
    QString Plays() const { return Path("plays"); }
};

// What a download dialog shows: its texts and bars. A transfer that
// receives bytes changes it.
QString DialogFace(const QWidget& dialog)
{
    QStringList parts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        parts << label->text();
    for (const QProgressBar* bar : dialog.findChildren<QProgressBar*>())
        parts << QStringLiteral("%1/%2").arg(bar->value()).arg(bar->maximum());
    return parts.join(QLatin1Char('|'));
}

// Where two texts part, and a little of each from there.
QString Difference(const QString& shown, const QString& expected)
{
    qsizetype at = 0;
    while (at < shown.size() && at < expected.size() && shown[at] == expected[at])
        ++at;
    const auto part = [&](const QString& text) {
        return QString(text.mid(std::max<qsizetype>(at - 10, 0), 40)).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    };
    return QStringLiteral("from character %1: \"%2\", its bytes read \"%3\"").arg(at).arg(part(shown), part(expected));
}

class TStress {
public:
    TStress(TStressRoot& root, TSiteReference& reference, TFigures& figures)
        : root_(root), reference_(reference), figures_(figures)
    {
    }

    void Attach(TTestWindow& window)
    {
        window_ = &window;
        watch_ = {};
        TOrvelPlayerForm* form = window.form.get();
        // A flow that begins to act says so; one with nothing to do does not.
        const std::pair<const char*, TFlowKind> flows[] = {{"UpdateFlow", Update},
                                                           {"FetchFlow", Fetch},
                                                           {"ExtractFlow", Extract},
                                                           {"PlayFlow", Play},
                                                           {"BatchFetchFlow", Batch}};
        for (const auto& [name, kind] : flows) {
            TFlow* flow = form->findChild<TFlow*>(QString::fromLatin1(name));
            QVERIFY2(flow, name);
            flows_[kind] = flow;
            QObject::connect(flow, &TFlow::started, form, [this, kind = kind] { FlowStarted(kind); });
        }
        // An extraction no Cancel reached has written the piece's files.
        QObject::connect(flows_[Extract], &TFlow::finished, form, [this] {
            if (!extractCancelled_ && !extractPiece_.isEmpty())
                extracted_.insert(extractPiece_);
        });
        QObject::connect(
            form, &TOrvelPlayerForm::statusShown, form, [this](const QString& text, const QString& detail) {
                Trace(QStringLiteral("status \"%1\" \"%2\"").arg(text, detail));
                lastStatus_ = text;
                static const QRegularExpression fetched(QStringLiteral("^") +
                                                        Pattern(Said("TStatusText", "Fetched %L1 of %L2 pieces")));
                static const QRegularExpression busy(QStringLiteral("^") +
                                                     Pattern(Said("TStatusText", "Fetching the shown pieces (%1): "
                                                                                 "update, fetch or extract once "
                                                                                 "that has ended, or cancel it."),
                                                             {WherePattern()}) +
                                                     QStringLiteral("$"));
                static const QRegularExpression cannotPlay(
                    QStringLiteral("^") + Pattern(Said("TStatusText", "Cannot play %1: %2.")) + QStringLiteral("$"));
                static const QRegularExpression extractFailed(
                    QStringLiteral("^") + Pattern(Said("TStatusText", "Extract %1 !!! FAILED !!!.")) +
                    QStringLiteral("$"));
                if (text == Said("TStatusText", "Update Orvel database success."))
                    Updated(detail);
                else if (fetched.match(text).hasMatch())
                    BatchEnded(text);
                else if (const QRegularExpressionMatch m = busy.match(text); m.hasMatch())
                    BatchRefusal(m);
                // A score Muse cannot be started on is told at once, without a flow.
                if (cannotPlay.match(text).hasMatch()) {
                    ++refusals_;
                    lastRefusal_ = text;
                } else if (extractFailed.match(text).hasMatch() && !extractCancelled_) {
                    // The archives on disk are the site's: each extracts.
                    Finding(QStringLiteral("an extraction failed: %1 %2").arg(text, detail));
                }
            });
        // A dialog that closes has ended the transfer it showed.
        for (QDialog* dialog : std::initializer_list<QDialog*>{window.downloadDatabase.get(), window.downloadLzh.get()})
            QObject::connect(dialog, &QDialog::finished, form, [this] { watch_ = {}; });
    }

    // Sends plan's events against the site at siteBase, then lets what they
    // started end by itself, and waits for rest.
    void Run(const std::vector<TPlannedEvent>& plan, const std::string& siteBase)
    {
        Seam(*window_).SetSite(siteBase, siteBase);
        finishing_.invalidate();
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
            // The events are spent: pop-ups are closed and messages
            // answered; transfers, saves and extractions end by themselves.
            finishing = true;
            if (!finishing_.isValid())
                finishing_.start();
            timer.start(50);
            Finish();
        });
        timer.start(0);
        // Transfers are watched all along, from whatever loop runs.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [this] { WatchTransfer(); });
        watch.start(100);
        // The timers fire inside whatever loop runs: the main one, a
        // dialog's, or a flow's own event processing.
        QElapsedTimer clock;
        clock.start();
        while (!(finishing && AtRest()) && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!AtRest()) {
            Finding("the program did not come to rest within a minute");
            // The test's own Cancel, so that the next sequence starts at rest.
            CancelWhatRuns(QStringLiteral("after a minute"));
            (void)QTest::qWaitFor([this] { return AtRest(); }, 15000);
        }
        timer.stop();
        watch.stop();
        QTest::qWait(50);
    }

    void Check()
    {
        TOrvelPlayerForm& form = **window_;
        const QString dataDir = root_.DataDir();
        // The pane shows the selected row's folder, and nothing without one;
        // the text of the file selected in it, as its bytes read.
        const QString selected = QString::fromStdString(form.SelectedFileName());
        const QString folder = selected.isEmpty() ? QString() : PieceFolder(dataDir, selected);
        const QString shown = Seam(form).Files()->Directory();
        if (shown != folder)
            Finding(QStringLiteral("the pane shows %1, the selected row is %2").arg(shown, selected));
        else
            CheckPaneText(folder);

        const QString lzh = dataDir + QStringLiteral("/lzh/");
        const QString mus = dataDir + QStringLiteral("/mus/");
        const QStringList archives = QDir(lzh).entryList(QDir::Files | QDir::Hidden);

        // The catalogue file is the site's catalogue, as its generator made
        // it, with no '+' on a piece whose archive is not on disk.
        const std::string catalogue = ReadBytes(root_.Catalogue());
        CheckCatalogue(catalogue, archives);
        const QString copy = dataDir + QStringLiteral("/orveldatabase.csv");
        if (QFileInfo::exists(copy) && ReadBytes(copy) != catalogue)
            Finding("the catalogue copy in the data directory differs from the catalogue");
        // The new pieces of the last update are kept beside it, one a line.
        if (updated_) {
            QStringList kept = QString::fromStdString(ReadBytes(dataDir + QStringLiteral("/orvelnewpieces.txt")))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QStringList added(newPieces_.begin(), newPieces_.end());
            kept.sort();
            added.sort();
            if (kept != added)
                Finding(QStringLiteral("orvelnewpieces.txt holds %1 pieces (%2), the last update brought %3 (%4)")
                            .arg(kept.size())
                            .arg(kept.mid(0, 3).join(QStringLiteral(", ")))
                            .arg(added.size())
                            .arg(added.mid(0, 3).join(QStringLiteral(", "))));
        }
        // So do the marks the list shows.
        for (int row = 0; row < Seam(form).ListModel()->rowCount(); ++row) {
            const QString file = Seam(form).ListModel()->index(row, 9).data().toString();
            const QString mark = Seam(form).ListModel()->index(row, 0).data().toString();
            if (mark != (archives.contains(file) ? QStringLiteral("+") : QString()))
                Finding(QStringLiteral("the list marks %1 '%2' with%3 its archive on disk")
                            .arg(file, mark, archives.contains(file) ? QString() : QStringLiteral("out")));
        }

        // Archives are the site's bytes; a piece's folder holds what the
        // lhasa tool extracts from its archive, and once it has been
        // extracted, it is there.
        for (const QString& name : archives) {
            const std::string expected = reference_.Archive(name);
            if (expected.empty())
                Finding("no piece of the site is " + name);
            else if (ReadBytes(lzh + name) != expected)
                Finding("archive " + name + " differs from the site's");
        }
        for (const QString& piece : extracted_)
            if (archives.contains(piece) && !QFileInfo(PieceFolder(dataDir, piece)).isDir())
                Finding(QStringLiteral("%1 was extracted, and its folder is missing").arg(piece));
        for (const QString& name : QDir(mus).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QStringList files =
                QDir(mus + name).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            const QString piece = name + QStringLiteral(".lzh");
            if (files.isEmpty()) {
                // Made by an extraction that a Cancel ended, or by none.
                if (extracted_.count(piece) && archives.contains(piece))
                    Finding(QStringLiteral("%1 was extracted, and mus/%2 is empty").arg(piece, name));
                continue;
            }
            const auto& expected = reference_.Files(piece);
            if (expected.empty()) {
                Finding("mus/" + name + " is no piece's folder");
                continue;
            }
            QStringList names;
            for (const auto& [file, bytes] : expected) {
                names << file;
                if (ReadBytes(mus + name + QLatin1Char('/') + file) != bytes)
                    Finding("mus/" + name + "/" + file + " differs from what lhasa extracts from " + piece);
            }
            if (files != names)
                Finding("mus/" + name + " holds " + files.join(", ") + ", its archive " + names.join(", "));
        }
        CheckPlays();
    }

    // Anything changed outside the data directory and the program's own
    // configuration folder since the last call is a finding.
    void CheckNothingOutside()
    {
        const std::map<QString, QString> now = Walk(root_.dir.path());
        const QString config = QStringLiteral("xdg/") + root_.appName;
        const auto ours = [&](const QString& path) {
            const auto in = [&](const QString& folder) {
                return path == folder || path.startsWith(folder + QLatin1Char('/'));
            };
            // The references and Muse's records are the test's.
            return in(QStringLiteral("data")) || in(config) || in(QStringLiteral("reference")) ||
                   in(QStringLiteral("plays"));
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

    // Every way of starting a flow that the run has not yet sent where it
    // could act is sent now, against the calm site at siteBase: a short run
    // meets some of them by chance only.
    // The ways that need a batch at work are sent against slowSiteBase, a
    // site with a delay; restart shuts the window down, tidies up as a
    // user and starts it again, for a way that needs pieces off disk or
    // missing from the catalogue.
    void CoverMissingWays(const std::string& siteBase, const std::string& slowSiteBase,
                          const std::function<void()>& restart)
    {
        label_ = QStringLiteral("the ways not yet used");
        QStringList sent;
        for (const auto& [command, flow] : kWays) {
            bool restarted = false;
            for (int attempt = 0; attempt < 3 && figures_.couldAct[command][flow] == 0; ++attempt) {
                needsRestart_ = false;
                std::vector<TPlannedEvent> plan = PlanWay(command, flow, siteBase);
                if (plan.empty() && needsRestart_ && !restarted) {
                    restarted = true;
                    restart();
                    label_ = QStringLiteral("the ways not yet used");
                    plan = PlanWay(command, flow, siteBase);
                }
                if (plan.empty())
                    break;
                if (attempt == 0)
                    sent << QStringLiteral("%1 (%2)").arg(CommandNames[command], FlowNames[flow]);
                Run(plan, flow == StopAsked || flow == BatchCancelled ? slowSiteBase : siteBase);
                Check();
                CheckNothingOutside();
            }
        }
        qInfo("stress: sent at the end where they could act: %s",
              sent.isEmpty() ? "none" : qPrintable(sent.join(QStringLiteral(", "))));
    }

    // A fetch from a site whose archives stall, and nothing more: the stall
    // rule, not the test, ends it. The piece is wanted if the catalogue
    // still lists it (the tidy-up may have taken it out), else its first.
    void LeaveAStallAlone(QString piece, const std::string& siteBase)
    {
        label_ = QStringLiteral("a stall left alone");
        ShowWholeCatalogue();
        piece = ListedOrFirst(piece);
        Form().SelectByFileName(piece.toStdString());
        QSignalSpy status(&Form(), &TOrvelPlayerForm::statusShown);
        Run({TPlannedEvent{ClickRow, 500, 0, 0, 200, piece}, TPlannedEvent{DataMenuCommand, 1, 1, 0, 200}}, siteBase);
        if (status.isEmpty() ||
            status.last().at(1).toString() != Said("TFailureText", "no answer for %1 s").arg(kStallSeconds))
            Finding(QStringLiteral("the stalled fetch of %1 ended saying \"%2\", not \"%3\"")
                        .arg(piece, status.isEmpty() ? QString() : status.last().at(1).toString(),
                             Said("TFailureText", "no answer for %1 s").arg(kStallSeconds)));
        Check();
        CheckNothingOutside();
    }

    // Why a way could not be sent where it could act, when it could not.
    // piece while the shown list has its row, else the list's first.
    QString ListedOrFirst(const QString& piece) const
    {
        const TOrvelDatabase& shown = Form().Catalogue().DisplayDatabase();
        if (shown.Find(File, piece.toStdString()) >= 0 || shown.Count() == 0)
            return piece;
        return QString::fromStdString(std::string(shown.GetRecord(0).GetField(File)));
    }

    QString WhyNot(TCommand command, TFlowKind flow) const
    {
        const auto it = whyNot_.find({command, flow});
        return it == whyNot_.end() ? QString() : it->second;
    }

    void Finding(const QString& what)
    {
        figures_.findings << QStringLiteral("[%1] %2").arg(label_, what);
        qWarning("finding: %s", qPrintable(what));
    }

    // ORVEL_STRESS_TRACE=1: what was sent and what the window said, as it
    // happened, for reading a replay.
    void Trace(const QString& what) const
    {
        static const bool on = qEnvironmentVariableIntValue("ORVEL_STRESS_TRACE") != 0;
        if (on)
            qInfo("trace %s: %s", qPrintable(label_), qPrintable(what));
    }

    void SetSequence(int sequence, std::uint32_t seed)
    {
        label_ = QStringLiteral("sequence %1, seed %2").arg(sequence).arg(seed);
    }

    // While the window is shut, as a user who tidies up: the archives and
    // folders of a few pieces are deleted (their marks in the catalogue
    // files with them), and a few pieces are taken out of both catalogue
    // files, as if the catalogue were older than the site; the next update
    // brings them back as new.
    void TidyUpAsAUser(std::mt19937& rng)
    {
        const QString data = root_.DataDir();
        std::set<QString> deleted;
        const QStringList archives = QDir(data + QStringLiteral("/lzh")).entryList(QDir::Files);
        for (int n = 3 + int(rng() % 8); n > 0 && !archives.isEmpty(); --n)
            deleted.insert(archives[int(rng() % archives.size())]);
        for (const QString& piece : deleted) {
            QFile::remove(data + QStringLiteral("/lzh/") + piece);
            QDir(PieceFolder(data, piece)).removeRecursively();
            extracted_.erase(piece);
        }
        std::set<QString> dropped;
        if (!known_.empty()) {
            const std::vector<QString> known(known_.begin(), known_.end());
            // A piece deleted from the disk keeps its row, to be fetched again.
            for (int n = 1 + int(rng() % 5); n > 0; --n)
                if (const QString& piece = known[rng() % known.size()]; !deleted.count(piece))
                    dropped.insert(piece);
        }
        for (const QString& path : {root_.Catalogue(), data + QStringLiteral("/orveldatabase.csv")}) {
            if (!QFileInfo::exists(path))
                continue;
            QString kept;
            for (QString line :
                 QString::fromStdString(ReadBytes(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
                const QString file = line.section(QLatin1Char(','), -1);
                if (dropped.count(file))
                    continue;
                if (deleted.count(file) && line.startsWith(QLatin1String("+,")))
                    line.remove(0, 1);
                kept += line + QStringLiteral("\r\n");
            }
            WriteBytes(path, kept.toStdString());
        }
        for (const QString& file : dropped)
            known_.erase(file);
        figures_.tidied += int(deleted.size());
        figures_.dropped += int(dropped.size());
    }

    // A batch under way and Quit answered Yes: the batch ends cancelled,
    // and then the window closes. Against a site with a delay, so that the
    // batch is still at work when Quit comes.
    // True when the window was closed.
    bool QuitDuringABatch(const std::string& siteBase)
    {
        label_ = QStringLiteral("Quit during a batch");
        ShowWholeCatalogue();
        if (ShownWithoutArchive().isEmpty())
            return false;
        quitYes_ = true;
        const auto clear = qScopeGuard([this] { quitYes_ = false; });
        const int asked = flowsStarted_[StopAsked];
        Run({TPlannedEvent{FetchShownKey, 1, 1, 0, 200}, TPlannedEvent{ClickRow, 1, 1, 0, 300},
             TPlannedEvent{QuitKey, 1, 1, 0, 200}, TPlannedEvent{ClickRow, 1, 1, 0, 200}},
            siteBase);
        if (flowsStarted_[StopAsked] > asked) {
            ++figures_.quitYes;
            if (Form().isVisible())
                Finding("Quit answered Yes during a batch left the window open");
        }
        Check();
        CheckNothingOutside();
        return !Form().isVisible();
    }

private:
    TOrvelPlayerForm& Form() const { return **window_; }

    // Every piece in the list: no filter, and not only the new pieces.
    void ShowWholeCatalogue() const
    {
        if (Seam(Form()).State().ShowsNewPieces())
            Seam(Form()).Menus().RestoreDatabaseCommand->trigger();
        Seam(Form()).Filter()->clear();
    }

    bool BatchRuns() const { return Seam(Form()).Runner().Background() != nullptr; }

    QString StatusLine() const { return Form().findChild<QLabel*>(QStringLiteral("StatusText"))->text(); }

    // The shown rows whose archive is not in lzh/, in the list's order: what
    // "Fetch shown pieces" fetches.
    QStringList ShownWithoutArchive() const
    {
        QStringList pieces;
        const TCatalogueListModel* model = Seam(Form()).ListModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString file = model->index(row, 9).data().toString();
            if (!QFileInfo::exists(root_.DataDir() + QStringLiteral("/lzh/") + file))
                pieces << file;
        }
        return pieces;
    }

    // An update replaced the catalogue: the site's pieces it did not hold
    // are new, and nothing is gone (the site is always the same).
    void Updated(const QString& detail)
    {
        std::vector<QString> added;
        for (const TSiteReference::Piece& p : reference_.Pieces())
            if (!known_.count(p.file))
                added.push_back(p.file);
        const QString expected =
            Said("TStatusText", "%Ln new piece(s)", int(added.size())) + Said("TStatusText", ", %L1 gone").arg(0);
        if (detail != expected)
            Finding(QStringLiteral("the update said \"%1\"; it brought %2").arg(detail, expected));
        for (const TSiteReference::Piece& p : reference_.Pieces())
            known_.insert(p.file);
        newPieces_ = added;
        updated_ = true;
    }

    // "Fetching the shown pieces (3 of 75): ..." (m: the whole text, and
    // where the batch is) only while a batch runs, counting that batch's
    // pieces.
    void BatchRefusal(const QRegularExpressionMatch& m)
    {
        ++batchRefusals_;
        const QString text = m.captured(0);
        if (!batch_.running)
            Finding(QStringLiteral("\"%1\" with no batch running").arg(text));
        else if (Number(m.captured(2)) != batch_.pieces.size() || Number(m.captured(1)) < 1 ||
                 Number(m.captured(1)) > batch_.pieces.size())
            Finding(QStringLiteral("\"%1\" during a batch of %2 pieces").arg(text).arg(batch_.pieces.size()));
    }

    // "Fetched N of M pieces[; tail]": M the batch's pieces, N those of them
    // now on disk and extracted; each other piece left nothing of itself.
    // A Cancel stops the piece being extracted at that moment as it stops a
    // single fetch: its archive stays, and its files either never come or,
    // when the extraction ended as the Cancel came, are there uncounted.
    void BatchEnded(const QString& text)
    {
        if (!batch_.running) {
            Finding(QStringLiteral("\"%1\" with no batch running").arg(text));
            return;
        }
        batch_.running = false;
        const QString data = root_.DataDir();
        int done = 0;
        QStringList archiveOnly;
        for (const QString& piece : batch_.pieces) {
            const bool archive = QFileInfo::exists(data + QStringLiteral("/lzh/") + piece);
            const QString folder = PieceFolder(data, piece);
            const bool files =
                !QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
            if (archive && files) {
                ++done;
                extracted_.insert(piece);
            } else if (archive) {
                archiveOnly << piece;
            } else if (QFileInfo::exists(folder) && !batch_.hadFolder.count(piece)) {
                Finding(QStringLiteral("the batch did not fetch %1 and left %2").arg(piece, Short(folder)));
            }
        }
        figures_.batchPieces += done;
        // "Fetched N of M pieces", alone or with a tail: "; cancelled".
        static const QString fetched =
            Pattern(Said("TStatusText", "Fetched %L1 of %L2 pieces"),
                    {QStringLiteral("(?<done>[\\d,]+)"), QStringLiteral("(?<count>[\\d,]+)")});
        static const QRegularExpression alone(QStringLiteral("^") + fetched + QStringLiteral("$"));
        static const QRegularExpression withTail(
            QStringLiteral("^") + Pattern(Said("TStatusText", "%1; %2"), {fetched, QStringLiteral("(?<tail>.+)")}) +
            QStringLiteral("$"));
        QRegularExpressionMatch m = alone.match(text);
        if (!m.hasMatch())
            m = withTail.match(text);
        const QString tail = m.captured(QStringLiteral("tail"));
        static const QRegularExpression failed(
            QStringLiteral("^") + CountPattern("orvel::TBatchFetchFlow", "%Ln failed") + QStringLiteral("$"));
        static const QString cancelled = Said("orvel::TBatchFetchFlow", "cancelled");
        static const QString stopped = Said("orvel::TBatchFetchFlow", "stopped");
        const QRegularExpressionMatch f = failed.match(tail);
        const int count = int(batch_.pieces.size());
        // Counted in English whatever the run speaks.
        QString kind = tail.isEmpty()      ? QStringLiteral("all fetched")
                       : f.hasMatch()      ? QStringLiteral("some failed")
                       : tail == cancelled ? QStringLiteral("cancelled")
                       : tail == stopped   ? QStringLiteral("stopped")
                                           : tail;
        ++figures_.batchEnds[kind];
        const int said = m.hasMatch() ? Number(m.captured(QStringLiteral("done"))) : -1;
        // The one piece a Cancel may have caught in its extraction.
        const int caught = int(archiveOnly.size()) + (done - said);
        if (!archiveOnly.isEmpty() && (!batch_.cancelled || caught > 1))
            Finding(QStringLiteral("the batch left %1 on disk without %2 files (it ended saying \"%3\")")
                        .arg(archiveOnly.join(QStringLiteral(", ")),
                             archiveOnly.size() == 1 ? QStringLiteral("its") : QStringLiteral("their"), text));
        else if (!m.hasMatch() || Number(m.captured(QStringLiteral("count"))) != count || said > done ||
                 caught > (batch_.cancelled ? 1 : 0))
            Finding(QStringLiteral("the batch of %1 pieces ended saying \"%2\"; %3 of them are on disk and extracted")
                        .arg(count)
                        .arg(text)
                        .arg(done));
        else if (batch_.cancelled && tail != cancelled)
            Finding(QStringLiteral("a batch given Cancel ended saying \"%1\"").arg(text));
        else if (!batch_.cancelled && tail == cancelled)
            Finding(QStringLiteral("a batch no one cancelled ended saying \"%1\"").arg(text));
        else if (tail.isEmpty() ? done != count
                 : f.hasMatch() ? done + Number(f.captured(1)) != count
                                : tail != cancelled && tail != stopped)
            Finding(QStringLiteral("the batch of %1 pieces ended saying \"%2\"").arg(count).arg(text));
        if (batch_.cancelled && tail == cancelled && batch_.cancelCommand >= 0)
            ++figures_.started[batch_.cancelCommand][BatchCancelled];
    }

    // The question "Fetch N pieces (S) that are not on disk yet?", N and S
    // those of the shown rows without their archive, S their sizes in the
    // site's listing (KB rounded up, or MB with one decimal); none, and a
    // word why, when there are none.
    void CheckQuestion(const QString& what)
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        const QStringList& pieces = pendingBatch_.pieces;
        Trace(QStringLiteral("asked \"%1\"; off disk before: %2")
                  .arg(box ? box->text() : QString(), pieces.join(QLatin1Char(' '))));
        if (pieces.isEmpty()) {
            if (box)
                Finding(QStringLiteral("%1 with every shown piece on disk asked \"%2\"").arg(what, box->text()));
            else if (lastStatus_ != Said("orvel::TBatchFetchFlow", "Every shown piece is on disk already."))
                Finding(QStringLiteral("%1 with every shown piece on disk said \"%2\"").arg(what, lastStatus_));
            return;
        }
        if (!box || box->objectName() != QLatin1String("FetchShownPiecesQuestion")) {
            Finding(QStringLiteral("%1 asked no question (the status line says \"%2\")").arg(what, lastStatus_));
            return;
        }
        qint64 bytes = 0;
        for (const TSiteReference::Piece& p : reference_.Pieces())
            if (pieces.contains(p.file))
                bytes += p.size;
        // The count and the size as the user reads them: KB rounded up, or
        // MB with one decimal.
        const QString size =
            bytes < 1024 * 1024
                ? Said("orvel::TBatchFetchFlow", "%L1 KB").arg((bytes + 1023) / 1024)
                : Said("orvel::TBatchFetchFlow", "%L1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
        const QString expected =
            Said("orvel::TBatchFetchFlow", "Fetch %Ln piece(s) (%1) that are not on disk yet?", int(pieces.size()))
                .arg(size);
        if (box->text() != expected)
            Finding(QStringLiteral("%1 asked \"%2\" for %3 pieces of %4 bytes")
                        .arg(what, box->text())
                        .arg(pieces.size())
                        .arg(bytes));
        // The answer: Yes starts the batch of those pieces, No nothing. A
        // box answered twice before it has gone (Y clicks its button a
        // moment later, and a click of the next event may come first) takes
        // the first.
        QObject::connect(
            box, &QMessageBox::finished, &Form(),
            [this](int result) {
                Trace(QStringLiteral("answered %1, batch %2").arg(result).arg(BatchRuns()));
                if (result == QMessageBox::Yes) {
                    batch_ = pendingBatch_;
                    batch_.running = true;
                    if (!BatchRuns())
                        Finding("Yes to the question started no batch");
                } else {
                    ++figures_.batchesDeclined;
                    if (BatchRuns())
                        Finding("No to the question started a batch");
                }
            },
            Qt::SingleShotConnection);
    }

    // A Yes or No question of the program's, answered Yes or No by a click,
    // a key (Enter takes the default, Yes; Esc and the close box say No) or
    // the close box.
    void Answer(QMessageBox* box, bool yes, int choice)
    {
        QAbstractButton* button = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
        switch (choice % 3) {
        case 0:
            if (button)
                Click(button, button->mapTo(box, button->rect().center()));
            break;
        case 1: QTest::keyClick(box->windowHandle(), yes ? Qt::Key_Return : Qt::Key_Escape); break;
        default:
            if (yes)
                QTest::keyClick(box->windowHandle(), Qt::Key_Y);
            else
                box->close(); // the close box
            break;
        }
    }

    // A click on the menu bar's menu, then on item; false when the menu did
    // not open.
    bool ClickMenuItem(const char* menuName, QAction* item)
    {
        QMenuBar* bar = Form().menuBar();
        QMenu* menu = Form().findChild<QMenu*>(QString::fromLatin1(menuName));
        // The menu opens in the window system's time; a user whose click
        // did not open it clicks again.
        for (int click = 0; click < 5 && !menu->isVisible(); ++click) {
            Click(bar, bar->mapTo(&Form(), bar->actionGeometry(menu->menuAction()).center()));
            (void)QTest::qWaitFor([&] { return menu->isVisible(); }, 1000);
        }
        if (!menu->isVisible()) {
            Finding(QStringLiteral("the %1 did not open after five clicks on it").arg(menuName));
            return false;
        }
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(item).center());
        return true;
    }

    // The new pieces the list shows, against those the last update brought
    // that the catalogue holds.
    bool ShowsTheNewPieces() const
    {
        std::set<QString> shown;
        const TCatalogueListModel* model = Seam(Form()).ListModel();
        for (int row = 0; row < model->rowCount(); ++row)
            shown.insert(model->index(row, 9).data().toString());
        std::set<QString> expected;
        for (const QString& piece : newPieces_)
            if (known_.count(piece))
                expected.insert(piece);
        return shown == expected && int(shown.size()) == model->rowCount();
    }

    QWindow* MainWindow() const { return Form().windowHandle(); }

    bool AtRest() const
    {
        return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() && !Seam(*window_).Busy();
    }

    QString SelectedPiece() const { return QString::fromStdString(Form().SelectedFileName()); }

    // A path in the data directory as a finding names it.
    QString Short(const QString& path) const
    {
        const QString data = root_.DataDir() + QLatin1Char('/');
        return path.startsWith(data) ? path.mid(data.size()) : path;
    }

    void FlowStarted(TFlowKind kind)
    {
        Trace(QStringLiteral("started %1").arg(QString::fromLatin1(FlowNames[kind])));
        ++flowsStarted_[kind];
        switch (kind) {
        case Fetch: fetchPiece_ = SelectedPiece(); break;
        case Extract:
            // A fetch extracts the piece it fetched; Force extract the
            // selected one.
            extractPiece_ = flows_[Fetch]->IsRunning() ? fetchPiece_ : SelectedPiece();
            extractCancelled_ = false;
            break;
        case Play: plays_.push_back(pendingScore_); break;
        default: break;
        }
    }

    // The text the pane shows for the file selected in it is the file's
    // bytes decoded by Qt's Shift_JIS codec within the pane's bounds; other
    // files show none.
    void CheckPaneText(const QString& folder)
    {
        const QList<QListWidgetItem*> chosen = Seam(Form()).Files()->selectedItems();
        const QString shown = Seam(Form()).Memo()->toPlainText();
        QString name;
        QString expected;
        if (!chosen.isEmpty()) {
            name = chosen.first()->text();
            const QString kind = QFileInfo(name).suffix().toLower();
            if (kind == QLatin1String("mus") || kind == QLatin1String("txt") || kind == QLatin1String("htm") ||
                kind == QLatin1String("html")) {
                const auto text = PaneTextOf(ReadBytes(folder + QLatin1Char('/') + name));
                if (!text)
                    return;
                expected = *text;
            }
        }
        if (shown != expected)
            Finding(QStringLiteral("the pane's text for %1 differs %2")
                        .arg(name.isEmpty() ? QStringLiteral("no file") : name, Difference(shown, expected)));
    }

    // Every start the stand-in for Muse recorded is of the score the test
    // had selected, with the run's switches, and its bytes are what lhasa
    // extracts from the piece's archive.
    void CheckPlays()
    {
        const QString folder = root_.Plays();
        const auto records = [&] {
            return QDir(folder).entryList({QStringLiteral("*.args")}, QDir::Files, QDir::Name);
        };
        // Muse runs on its own; it has recorded a start once its file is there.
        (void)QTest::qWaitFor([&] { return records().size() >= qsizetype(plays_.size()); }, 10000);
        std::vector<QString> selected;
        int unasked = 0;
        for (const QString& score : plays_)
            score.isEmpty() ? void(++unasked) : selected.push_back(score);
        QStringList strays;
        for (const QString& record : records()) {
            const QString stem = folder + QLatin1Char('/') + record.chopped(5);
            QStringList args = QString::fromStdString(ReadBytes(stem + QStringLiteral(".args"))).split('\n');
            args.removeLast(); // after the last line end
            const std::string bytes = ReadBytes(stem + QStringLiteral(".score"));
            for (const char* end : {"", ".args", ".score"})
                QFile::remove(stem + QString::fromLatin1(end));
            ++figures_.plays;
            const QString score = args.value(args.size() - 1);
            if (args.mid(0, args.size() - 1) != kMuseSwitches)
                Finding("Muse got the switches " + args.mid(0, args.size() - 1).join(' '));
            const auto it = std::find(selected.begin(), selected.end(), score);
            if (it == selected.end()) {
                strays << score;
                continue;
            }
            selected.erase(it);
            const QString name = QFileInfo(score).fileName();
            const QString piece = QFileInfo(QFileInfo(score).path()).fileName() + QStringLiteral(".lzh");
            const auto& files = reference_.Files(piece);
            const auto file = files.find(name);
            if (file == files.end() || file->second != bytes)
                Finding(QStringLiteral("Muse played %1, whose bytes are not what lhasa extracts from %2")
                            .arg(Short(score), piece));
        }
        for (const QString& score : strays)
            if (unasked > 0)
                --unasked; // a play the test did not ask for; counted, not judged
            else
                Finding(QStringLiteral("Muse played %1; the test had selected %2")
                            .arg(Short(score), selected.empty() ? QStringLiteral("nothing") : Short(selected.front())));
        if (strays.size() < qsizetype(selected.size()))
            for (const QString& score : selected)
                Finding(QStringLiteral("the test played %1, and Muse recorded no start on it").arg(Short(score)));
        plays_.clear();
    }

    // A download dialog whose face has not changed for StallSeconds and a
    // margin, with no Cancel given to it, shows a transfer that the stall
    // rule should have ended: a finding, and then the test's own Cancel.
    void WatchTransfer()
    {
        TDownloadDialog* dialog = nullptr;
        for (TDownloadDialog* d :
             std::initializer_list<TDownloadDialog*>{window_->downloadDatabase.get(), window_->downloadLzh.get()})
            if (d->isVisible())
                dialog = d;
        if (!dialog)
            return;
        const QString face = DialogFace(*dialog);
        if (dialog != watch_.dialog) {
            Watch(dialog);
            return;
        }
        if (face != watch_.face) {
            watch_.face = face;
            watch_.still.restart();
            return;
        }
        if (watch_.cancelled || watch_.overdue || watch_.still.elapsed() < (kStallSeconds + kStallMarginSeconds) * 1000)
            return;
        watch_.overdue = true;
        Finding(QStringLiteral("a transfer ran past its stall time: %1 s without a change of \"%2\"")
                    .arg(watch_.still.elapsed() / 1000)
                    .arg(face.left(80)));
        CancelWhatRuns(QStringLiteral("at a transfer past its stall time"));
    }

    void Watch(QWidget* dialog)
    {
        watch_ = {};
        watch_.dialog = dialog;
        watch_.face = DialogFace(*dialog);
        watch_.still.start();
    }

    // The test's own Cancel of whatever runs, counted apart from a user's.
    void CancelWhatRuns(const QString& why)
    {
        bool any = false;
        if (auto* dialog = qobject_cast<TDownloadDialog*>(QApplication::activeModalWidget())) {
            watch_.cancelled = true;
            QPushButton* cancel = dialog->CancelButton;
            Click(cancel, cancel->mapTo(dialog, cancel->rect().center()));
            any = true;
        }
        if (TJobStatus* job = Seam(Form()).JobStatus(); job->isVisible()) {
            if (flows_[Extract]->IsRunning())
                extractCancelled_ = true;
            if (BatchRuns() && job->Job())
                batch_.cancelled = true;
            Click(job->CancelButton, job->CancelButton->mapTo(&Form(), job->CancelButton->rect().center()));
            any = true;
        }
        if (any)
            ++figures_.cancels[QStringLiteral("the test's own, ") + why];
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
        if (auto* box = qobject_cast<QMessageBox*>(modal);
            box && box->objectName() == QLatin1String("FetchShownPiecesQuestion")) {
            // Mostly Yes; No when the sequence's events are spent.
            Trace(QStringLiteral("answer %1 by way %2 (batch %3)")
                      .arg(e && e->choice % 4 != 3 ? "Yes" : "No")
                      .arg((e ? e->choice / 4 : 1) % 3)
                      .arg(BatchRuns()));
            Answer(box, e && e->choice % 4 != 3, e ? e->choice / 4 : 1);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal);
            box && box->objectName() == QLatin1String("StopBatchQuestion")) {
            // No, but at the end of a run of the window.
            if (quitYes_ && BatchRuns())
                batch_.cancelled = true;
            Answer(box, quitYes_, e ? e->choice / 4 : 1);
            if (!quitYes_ && !Form().isVisible()) {
                Finding("No to the question whether to stop the batch closed the window");
                Form().show();
            }
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->objectName() == QLatin1String("BatchFailures")) {
            // The last batch's failures, after a click on its line.
            box->done(QMessageBox::Close);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The error report's Cancel ends the program: only OK is pressed.
            if (box->objectName() == QLatin1String("ErrorReport"))
                Finding("error report: " + box->text().section('\n', 0, 0));
            else if (!box->text().startsWith(
                         Said("TStatusText", "Database mismatch occurred.\r\nUpdate database, please!")
                             .section(QStringLiteral("\r\n"), 0, 0)))
                Finding("unexpected message: " + box->text());
            // The click may close the box and the events it sends delete it.
            const QPointer<QMessageBox> guard = box;
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (ok)
                Click(ok, ok->mapTo(box, ok->rect().center()));
            if (guard && guard->isVisible())
                guard->done(QMessageBox::Ok);
            return;
        }
        if (auto* dialog = qobject_cast<TDownloadDialog*>(modal)) {
            if (!e || Pick(*e, 4) != 0)
                return; // let it run a while
            const QString stage =
                QStringLiteral("%1, %2").arg(qobject_cast<TDownloadDatabaseDialog*>(dialog) ? "update" : "fetch",
                                             !dialog->JobStarted() ? "before its task" : "during its task");
            switch (e->choice / 4 % 4) {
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
            if (watch_.dialog != dialog)
                Watch(dialog);
            watch_.cancelled = true;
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
        QWidget* modal = QApplication::activeModalWidget();
        // As in Act: a question the last event opened is judged by that
        // event before it is answered.
        if (modal && acting_ && qobject_cast<QMessageBox*>(modal))
            return;
        if (modal && !qobject_cast<TDownloadDialog*>(modal))
            AnswerModal(modal, nullptr);
        // A user waits a while for a batch, then cancels it.
        TJobStatus* job = Seam(Form()).JobStatus();
        if (!modal && BatchRuns() && !batch_.cancelled && !Seam(Form()).Runner().IsBusy() && job->isVisible() &&
            job->Job() && finishing_.elapsed() > 15000) {
            batch_.cancelled = true;
            Click(job->CancelButton, job->CancelButton->mapTo(&Form(), job->CancelButton->rect().center()));
            ++figures_.cancels[QStringLiteral("a batch, 15 s after the sequence's last event")];
        }
    }

    // Whether the selected piece's archive is on disk.
    bool SelectedHasArchive() const
    {
        const std::string file = Form().SelectedFileName();
        return !file.empty() &&
               QFileInfo::exists(root_.DataDir() + QStringLiteral("/lzh/") + QString::fromStdString(file));
    }

    // The score a play started now should play: the file selected in the
    // pane, in the selected piece's folder; empty when that is no score.
    QString SelectedScore() const
    {
        const QList<QListWidgetItem*> chosen = Seam(Form()).Files()->selectedItems();
        return chosen.isEmpty() ? QString() : ScoreOf(chosen.first());
    }

    QString ScoreOf(const QListWidgetItem* item) const
    {
        const QString piece = SelectedPiece();
        if (piece.isEmpty() || !item->text().endsWith(QLatin1String(".mus"), Qt::CaseInsensitive))
            return {};
        return PieceFolder(root_.DataDir(), piece) + QLatin1Char('/') + item->text();
    }

    // A play is expected on score, when it is one.
    std::optional<TFlowKind> PlayOn(const QString& score)
    {
        pendingScore_ = score;
        return score.isEmpty() ? std::nullopt : std::optional<TFlowKind>(Play);
    }

    // What the event started, against what the test expected of it.
    void Judge(int command, const QString& what, std::optional<TFlowKind> expected,
               const std::array<int, FlowKinds>& startedBefore, int refusedBefore)
    {
        if (expected)
            ++figures_.couldAct[command][*expected];
        for (int flow = 0; flow < FlowKinds; ++flow)
            figures_.started[command][flow] += flowsStarted_[flow] - startedBefore[flow];
        figures_.refused[command] += refusals_ - refusedBefore;
        if (expected == Play && refusals_ > refusedBefore)
            Finding(QStringLiteral("%1 on %2 was refused: %3").arg(what, Short(pendingScore_), lastRefusal_));
        else if (expected && flowsStarted_[*expected] == startedBefore[*expected])
            Finding(QStringLiteral("%1 started no %2").arg(what, FlowNames[*expected]));
        pendingScore_.clear();
    }

    // A command sent while a batch ran that would update or fetch is refused
    // with a word in the status line, and starts nothing, nor a dialog;
    // true when it was so judged. A refusal at any other time is a finding.
    bool JudgedForTheBatch(int command, const QString& what, bool refusable, bool batchBefore, int refusalsBefore,
                           const std::array<int, FlowKinds>& startedBefore)
    {
        const bool refused = batchRefusals_ > refusalsBefore;
        if (!(batchBefore && refusable)) {
            if (refused)
                Finding(QStringLiteral("%1 was refused for a batch (%2)")
                            .arg(what, batchBefore ? QStringLiteral("it does not fetch") : QStringLiteral("none ran")));
            return false;
        }
        if (!refused && !BatchRuns())
            return false; // the batch ended meanwhile: judged as at rest
        for (int flow = 0; flow < FlowKinds; ++flow)
            figures_.started[command][flow] += flowsStarted_[flow] - startedBefore[flow];
        pendingScore_.clear();
        if (!refused) {
            Finding(QStringLiteral("%1 during a batch was not refused").arg(what));
            return true;
        }
        ++figures_.refusedForBatch[command];
        for (const TFlowKind kind : {Update, Fetch, Extract, Batch})
            if (flowsStarted_[kind] > startedBefore[kind])
                Finding(QStringLiteral("%1 during a batch was refused and started a %2").arg(what, FlowNames[kind]));
        if (QWidget* modal = QApplication::activeModalWidget())
            Finding(QStringLiteral("%1 during a batch was refused and opened \"%2\"")
                        .arg(what, modal->objectName().isEmpty() ? modal->windowTitle() : modal->objectName()));
        return true;
    }

    void Act(const TPlannedEvent& planned)
    {
        TPlannedEvent e = planned;
        if (!e.row.isEmpty())
            e.y = RowAt(e.row);
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // A question opened by the event being sent is judged by that
            // event first: an event that comes meanwhile is spent.
            if (acting_ && qobject_cast<QMessageBox*>(modal))
                return;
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
        if (Seam(Form()).Runner().IsBusy()) {
            // A save or an extraction in the status bar, which the user
            // cancels now and then; or a flow with nothing on screen. (A
            // batch beside a play keeps the status bar.)
            TJobStatus* job = Seam(Form()).JobStatus();
            if (job->isVisible() && !BatchRuns() && Pick(e, 3) == 0) {
                if (flows_[Extract]->IsRunning())
                    extractCancelled_ = true;
                Click(job->CancelButton, job->CancelButton->mapTo(&Form(), job->CancelButton->rect().center()));
                ++figures_.cancels[QStringLiteral("a save or an extraction")];
            }
            return;
        }

        // What is sent at rest or beside a batch is a command; whether it
        // may act, and which flow it then starts, is judged from what the
        // user sees.
        const auto command = static_cast<TCommand>(e.command);
        const bool batchBefore = BatchRuns();
        // Quit with no batch would end the window: left for its end.
        if (command == QuitKey && !batchBefore)
            return;
        Activate();
        ++figures_.sent[command];
        Trace(QStringLiteral("send %1 (busy %2, batch %3, shown %4 rows)")
                  .arg(QString::fromLatin1(CommandNames[command]))
                  .arg(Seam(Form()).Runner().IsBusy())
                  .arg(batchBefore)
                  .arg(Seam(Form()).ListModel()->rowCount()));
        // Whether the command reaches a handler that refuses while a batch
        // runs (an update, a fetch, an extraction, a second batch).
        bool refusable = false;
        const int batchRefusalsBefore = batchRefusals_;
        std::optional<TFlowKind> expected;
        QWidget* viewport = Seam(Form()).List()->viewport();
        TFileListBox* files = Seam(Form()).Files();
        const auto startedBefore = flowsStarted_;
        const int refusedBefore = refusals_;
        pendingScore_.clear();

        switch (command) {
        case ClickRow:
            Click(viewport, At(viewport, e.x, e.y));
            Trace(QStringLiteral("clicked at %1 of %2 px: %3")
                      .arg(At(viewport, e.x, e.y).y())
                      .arg(viewport->height())
                      .arg(QString::fromStdString(Form().SelectedFileName())));
            break;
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
            refusable = QApplication::focusWidget() == Seam(Form()).List() && !Form().SelectedFileName().empty();
            if (QApplication::focusWidget() == Seam(Form()).List() && !Form().SelectedFileName().empty() &&
                !SelectedHasArchive())
                expected = Fetch;
            else if (QApplication::focusWidget() == files)
                expected = PlayOn(SelectedScore());
            Key(Qt::Key_Return);
            break;
        case DoubleClickRow: {
            const QPoint at = At(viewport, e.x, e.y);
            const QModelIndex row = Seam(Form()).List()->indexAt(viewport->mapFrom(viewport->window(), at));
            if (row.isValid()) {
                refusable = true;
                const QString file = Seam(Form()).ListModel()->index(row.row(), 9).data().toString();
                if (!QFileInfo::exists(root_.DataDir() + QStringLiteral("/lzh/") + file))
                    expected = Fetch;
            }
            DoubleClick(viewport, at);
            break;
        }
        case CtrlU:
            refusable = true;
            expected = Update;
            Key(Qt::Key_U, Qt::ControlModifier);
            break;
        case CtrlM:
            expected = PlayOn(SelectedScore());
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
                // The first click selects the file the second plays.
                expected = PlayOn(ScoreOf(item));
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
            refusable = !force || !Form().SelectedFileName().empty();
            ClickMenuItem("DataMenu",
                          force ? Seam(Form()).Menus().ForceDownloadCommand : Seam(Form()).Menus().ForceExtractCommand);
            break;
        }
        case FetchShownKey:
        case FetchShownMenu:
            refusable = true;
            if (!batchBefore) {
                pendingBatch_ = {};
                pendingBatch_.pieces = ShownWithoutArchive();
                for (const QString& piece : pendingBatch_.pieces)
                    if (QFileInfo::exists(PieceFolder(root_.DataDir(), piece)))
                        pendingBatch_.hadFolder.insert(piece);
                if (!pendingBatch_.pieces.isEmpty())
                    expected = Batch;
            }
            if (command == FetchShownKey)
                Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
            else
                ClickMenuItem("DataMenu", Seam(Form()).Menus().FetchShownPiecesCommand);
            if (!batchBefore)
                CheckQuestion(QString::fromLatin1(CommandNames[command]));
            break;
        case ShowNewMenu:
        case ShowNewStatus: {
            // The menu shows them whenever the last update brought some; the
            // status line while it says that the update succeeded.
            const bool some = updated_ && !newPieces_.empty();
            if (some &&
                (command == ShowNewMenu || StatusLine() == Said("TStatusText", "Update Orvel database success.")))
                expected = NewPieces;
            if (command == ShowNewMenu) {
                ClickMenuItem("DataMenu", Seam(Form()).Menus().ShowNewPiecesCommand);
            } else {
                QLabel* line = Form().findChild<QLabel*>(QStringLiteral("StatusText"));
                Click(line, line->mapTo(&Form(), QPoint(std::min(line->width(), 20) / 2 + 1, line->height() / 2)));
            }
            if (expected) {
                if (ShowsTheNewPieces() && Seam(Form()).State().ShowsNewPieces())
                    ++flowsStarted_[NewPieces];
                else
                    Finding(QStringLiteral("%1 shows %2 rows, not the %3 new pieces of the last update")
                                .arg(CommandNames[command])
                                .arg(Seam(Form()).ListModel()->rowCount())
                                .arg(newPieces_.size()));
            } else if (command == ShowNewMenu && !some &&
                       lastStatus_ != Said("orvel::TOrvelPlayerForm", "The last update brought no new piece.")) {
                Finding(QStringLiteral("%1 after an update that brought none said \"%2\"")
                            .arg(CommandNames[command], lastStatus_));
            }
            break;
        }
        case CancelBatch: {
            TJobStatus* job = Seam(Form()).JobStatus();
            if (batchBefore && job->isVisible() && job->Job()) {
                batch_.cancelled = true;
                batch_.cancelCommand = CancelBatch;
                ++figures_.couldAct[CancelBatch][BatchCancelled];
                ++figures_.cancels[QStringLiteral("a batch, by the user")];
            }
            QWidget* bar = Form().statusBar();
            Click(job->isVisible() ? job->CancelButton : bar,
                  job->isVisible() ? job->CancelButton->mapTo(&Form(), job->CancelButton->rect().center())
                                   : bar->mapTo(&Form(), QPoint(bar->width() - 20, bar->height() / 2)));
            break;
        }
        case QuitKey: {
            expected = StopAsked;
            if (e.choice % 2 == 0)
                Key(Qt::Key_Q, Qt::ControlModifier);
            else
                ClickMenuItem("FileMenu", Seam(Form()).Menus().QuitCommand);
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->objectName() == QLatin1String("StopBatchQuestion")) {
                ++flowsStarted_[StopAsked];
                static const QRegularExpression asked(
                    QStringLiteral("^") +
                    Pattern(Said("orvel::TQuitGuard",
                                 "OrvelPlayer is fetching the shown pieces (%1). Stop fetching and quit?"),
                            {WherePattern()}) +
                    QStringLiteral("$"));
                const QRegularExpressionMatch m = asked.match(box->text());
                if (!m.hasMatch() || Number(m.captured(2)) != batch_.pieces.size())
                    Finding(QStringLiteral("Quit during a batch of %1 pieces asked \"%2\"")
                                .arg(batch_.pieces.size())
                                .arg(box->text()));
            } else if (!Form().isVisible()) {
                Finding("Quit during a batch closed the window without asking");
                Form().show();
            } else if (BatchRuns()) {
                Finding("Quit during a batch asked nothing");
            }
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
        if (JudgedForTheBatch(command, QString::fromLatin1(CommandNames[command]), refusable, batchBefore,
                              batchRefusalsBefore, startedBefore))
            return;
        if (command == CancelBatch)
            return; // judged when the batch ends
        Judge(command, QString::fromLatin1(CommandNames[command]), expected, startedBefore, refusedBefore);
    }

    void ChooseFromMenu(QMenu* menu, int choice)
    {
        // Esc now and then, else an item by a click on it.
        const QList<QAction*> items = MenuItems(menu);
        if (choice % 4 == 0 || items.isEmpty()) {
            QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
            return;
        }
        QAction* item = items[choice % items.size()];
        const std::string selected = Form().SelectedFileName();
        const bool hasArchive = SelectedHasArchive();
        const auto startedBefore = flowsStarted_;
        const int refusedBefore = refusals_;
        const bool batchBefore = BatchRuns();
        const int batchRefusalsBefore = batchRefusals_;
        pendingScore_.clear();
        const TPlayerMenus& m = Seam(Form()).Menus();
        const bool refusable =
            item->isEnabled() &&
            (item == m.ForceExtractPopupCommand ||
             (!selected.empty() && (item == m.ForceDownloadPopupCommand || item == m.DownloadAndExtractPopupCommand)));
        std::optional<TFlowKind> expected;
        if (!selected.empty() && item->isEnabled()) {
            if (item == m.ForceDownloadPopupCommand || (item == m.DownloadAndExtractPopupCommand && !hasArchive))
                expected = Fetch;
            else if (item == m.ForceExtractPopupCommand && hasArchive)
                expected = Extract;
        }
        if (item == m.PlayPopupCommand)
            expected = PlayOn(SelectedScore());
        ++figures_.sent[RightClickRow];
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(item).center());
        if (JudgedForTheBatch(RightClickRow, QStringLiteral("the pop-up's \"%1\"").arg(item->text()), refusable,
                              batchBefore, batchRefusalsBefore, startedBefore))
            return;
        Judge(RightClickRow, QStringLiteral("the pop-up's \"%1\"").arg(item->text()), expected, startedBefore,
              refusedBefore);
    }

    static QList<QAction*> MenuItems(const QMenu* menu)
    {
        QList<QAction*> items;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isVisible())
                items << action;
        return items;
    }

    // The choice that makes ChooseFromMenu click item.
    static int ChoiceFor(const QMenu* menu, const QAction* item)
    {
        const QList<QAction*> items = MenuItems(menu);
        for (int choice = 1; choice < 1000; ++choice)
            if (choice % 4 != 0 && items.value(choice % items.size()) == item)
                return choice;
        return 0;
    }

    // The planned events that send command where it starts flow, from the
    // window as it is; empty, with the reason kept, when that cannot be.
    std::vector<TPlannedEvent> PlanWay(TCommand command, TFlowKind flow, const std::string& siteBase)
    {
        const auto event = [](TCommand c, int x = 1, int y = 1, int choice = 0) {
            return TPlannedEvent{c, x, y, choice, 200};
        };
        const auto onRow = [](TCommand c, const QString& piece) { return TPlannedEvent{c, 500, 0, 0, 200, piece}; };
        if (flow == Update)
            return {event(CtrlU)};
        if (flow == Batch || flow == StopAsked || flow == BatchCancelled) {
            // A batch of every piece not on disk, Yes by a click; then Quit
            // answered No by a click, or Cancel.
            ShowWholeCatalogue();
            if (ShownWithoutArchive().isEmpty()) {
                whyNot_[{command, flow}] = QStringLiteral("every piece's archive is on disk");
                needsRestart_ = true;
                return {};
            }
            std::vector<TPlannedEvent> plan = {event(flow == Batch ? command : FetchShownKey), event(ClickRow)};
            if (flow == StopAsked)
                plan.insert(plan.end(), {event(QuitKey, 1, 1, 0), event(ClickRow)});
            if (flow != Batch)
                plan.push_back(event(CancelBatch));
            return plan;
        }
        if (flow == NewPieces) {
            if (command == ShowNewMenu && updated_ && !newPieces_.empty())
                return {event(ShowNewMenu)};
            // An update that brings pieces the catalogue lacks, then the
            // command until it comes after the update's end.
            if (known_.size() == reference_.Pieces().size()) {
                whyNot_[{command, flow}] = QStringLiteral("the catalogue holds every piece of the site");
                needsRestart_ = true;
                return {};
            }
            std::vector<TPlannedEvent> plan = {event(CtrlU, 1, 1, 1)};
            for (int i = 0; i < 10; ++i)
                plan.push_back(TPlannedEvent{command, 1, 1, 1, 400});
            return plan;
        }
        // The whole catalogue, so that every piece has its row.
        ShowWholeCatalogue();
        const bool onlyNew = flow == Fetch && (command == EnterKey || command == DoubleClickRow);
        const auto hasArchive = [&](const QString& piece) {
            return QFileInfo::exists(root_.DataDir() + QStringLiteral("/lzh/") + piece);
        };
        const auto scores = [&](const QString& piece) {
            return QDir(PieceFolder(root_.DataDir(), piece)).entryList({QStringLiteral("*.mus")}, QDir::Files);
        };
        // Pieces with several scores first: which of them plays matters.
        // Only a piece the catalogue lists has a row to act on (the tidy-up
        // takes some out).
        const TOrvelDatabase& shown = Form().Catalogue().DisplayDatabase();
        QString piece;
        for (int pass = 0; pass < 2 && piece.isEmpty(); ++pass)
            for (int number = 1; number <= kPieces && piece.isEmpty(); ++number) {
                const QString file = PieceFile(number);
                if ((pass == 0 && !IsOwnArchive(number)) || shown.Find(File, file.toStdString()) < 0)
                    continue;
                if (onlyNew ? !hasArchive(file)
                            : flow == Fetch || (hasArchive(file) && (flow != Play || !scores(file).isEmpty())))
                    piece = file;
            }
        if (piece.isEmpty() && onlyNew) {
            // A restart deletes some pieces, as a user between two runs.
            whyNot_[{command, flow}] = QStringLiteral("every piece's archive is on disk");
            needsRestart_ = true;
            return {};
        }
        if (piece.isEmpty()) {
            // A piece fetched and extracted first, from the Data menu.
            piece = ListedOrFirst(PieceFile(4));
            Form().SelectByFileName(piece.toStdString());
            Run({onRow(ClickRow, piece), event(DataMenuCommand, 1, 1, 0)}, siteBase);
            if (!hasArchive(piece) || scores(piece).isEmpty()) {
                whyNot_[{command, flow}] =
                    QStringLiteral("%1 was fetched and extracted, and its folder holds no score").arg(piece);
                return {};
            }
        }
        Form().SelectByFileName(piece.toStdString());
        if (flow == Fetch || flow == Extract) {
            const TPlayerMenus& m = Seam(Form()).Menus();
            switch (command) {
            case EnterKey: return {onRow(ClickRow, piece), event(EnterKey)};
            case DoubleClickRow: return {onRow(DoubleClickRow, piece)};
            case DataMenuCommand: return {onRow(ClickRow, piece), event(DataMenuCommand, 1, 1, flow == Fetch ? 0 : 1)};
            default:
                return {onRow(RightClickRow, piece),
                        event(ClickRow, 1, 1,
                              ChoiceFor(m.OrvelListBoxPopupMenu,
                                        flow == Fetch ? m.ForceDownloadPopupCommand : m.ForceExtractPopupCommand))};
            }
        }
        // A score in the pane; the last, so that it is not the first by name.
        TFileListBox* files = Seam(Form()).Files();
        int score = -1;
        for (int i = 0; i < files->count(); ++i)
            if (files->item(i)->text().endsWith(QLatin1String(".mus"), Qt::CaseInsensitive))
                score = i;
        if (score < 0) {
            whyNot_[{command, flow}] = QStringLiteral("the pane shows no score of %1").arg(piece);
            return {};
        }
        switch (command) {
        case EnterKey: return {event(ClickFile, 1, 1, score), event(EnterKey)};
        case CtrlM: return {event(ClickFile, 1, 1, score), event(CtrlM)};
        case DoubleClickFile: return {event(DoubleClickFile, 1, 1, score)};
        default:
            return {event(ClickFile, 0, 1, score),
                    event(ClickRow, 1, 1,
                          ChoiceFor(Seam(Form()).Menus().FileListBoxPopupMenu, Seam(Form()).Menus().PlayPopupCommand))};
        }
    }

    // The fraction in 1/1000 of the list's height at which piece's row is.
    int RowAt(const QString& piece) const
    {
        const TCatalogueListModel* model = Seam(Form()).ListModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 9).data().toString() == piece) {
                // In the middle, as a user scrolls to a row before clicking
                // it: at an edge, a status bar that has grown since may
                // hide it, and the click lands on its neighbour.
                Seam(Form()).List()->scrollTo(model->index(row, 2), QAbstractItemView::PositionAtCenter);
                const int y = Seam(Form()).List()->visualRect(model->index(row, 2)).center().y();
                const int height = std::max(Seam(Form()).List()->viewport()->height() - 2, 1);
                return std::clamp(((y - 1) * 1000 + height / 2) / height, 0, 999);
            }
        return 0;
    }

    void CheckCatalogue(const std::string& bytes, const QStringList& archives)
    {
        const auto records = ReadCatalogue(bytes);
        if (!records) {
            Finding("the catalogue file is no catalogue");
            return;
        }
        // The site's pieces but those taken out of the catalogue since its
        // last update.
        std::vector<TSiteReference::Piece> pieces;
        for (const TSiteReference::Piece& p : reference_.Pieces())
            if (known_.count(p.file))
                pieces.push_back(p);
        if (records->size() != pieces.size()) {
            Finding(QStringLiteral("the catalogue holds %1 pieces, the site %2 of those it should")
                        .arg(records->size())
                        .arg(pieces.size()));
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
    std::array<TFlow*, FlowKinds> flows_{};
    QWidget* lastDialog_ = nullptr;
    bool acting_ = false;
    std::array<int, FlowKinds> flowsStarted_{};
    int refusals_ = 0;
    QString lastRefusal_;
    // The score the command being sent should play, and the one each play
    // started since the last check should have played (empty: unasked).
    QString pendingScore_;
    std::vector<QString> plays_;
    // The piece a running fetch took, the piece of the running extraction,
    // whether a Cancel reached it, and every piece extracted to its end.
    QString fetchPiece_;
    QString extractPiece_;
    bool extractCancelled_ = false;
    std::set<QString> extracted_;
    // The download dialog on screen: what it shows, since when, and whether
    // a Cancel was given to it.
    struct TWatch {
        QPointer<QWidget> dialog;
        QString face;
        QElapsedTimer still;
        bool cancelled = false;
        bool overdue = false;
    } watch_;
    std::map<std::pair<int, int>, QString> whyNot_;
    std::map<QString, QString> walked_;
    QString label_;
    // The catalogue by the test's account: the pieces it holds, those the
    // last update added, and whether an update has succeeded yet.
    std::set<QString> known_;
    std::vector<QString> newPieces_;
    bool updated_ = false;
    QString lastStatus_;
    int batchRefusals_ = 0;
    // The batch the question offers, and the one under way.
    struct TBatch {
        QStringList pieces;
        std::set<QString> hadFolder;
        bool running = false;
        bool cancelled = false; // a Cancel reached it
        int cancelCommand = -1; // the user's command that gave it
    } pendingBatch_, batch_;
    bool quitYes_ = false;
    bool needsRestart_ = false;
    QElapsedTimer finishing_; // since the sequence's events were spent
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
    // In Japanese, as a Japanese desktop makes it: every outcome must be
    // told, and judged, the same way in both languages.
    if (qEnvironmentVariable("ORVEL_STRESS_LANGUAGE") == QLatin1String("ja"))
        QCOMPARE(InstallTranslations(QString()), QStringLiteral("ja"));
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
    QDir().mkpath(root.Plays());
    // A stand-in for Muse that records each start: the score's bytes, then
    // its arguments, one a line, in a file that appears whole. Transfers
    // that get no byte end after StallSeconds.
    const QString player = root.Path("muse-player");
    WriteBytes(player, "#!/bin/sh\nr=$(mktemp '" + root.Plays().toStdString() +
                           "/start.XXXXXX') || exit 1\n"
                           "for a in \"$@\"; do score=$a; done\n"
                           "cp -- \"$score\" \"$r.score\"\n"
                           "printf '%s\\n' \"$@\" > \"$r.tmp\" && mv -- \"$r.tmp\" \"$r.args\"\n");
    QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteBytes(root.ConfigDir() + "/orvelplayer.ini",
               "[orvelplayer]\nDataDir=" + root.DataDir().toStdString() + "\n[Muse]\nMusePath=" + player.toStdString() +
                   "\nMuseOptions=33\n[Network]\nStallSeconds=" + std::to_string(kStallSeconds) + "\n");

    TSiteReference reference(root.Path("reference"), kGenreRows);
    QCOMPARE(int(reference.Pieces().size()), kPieces);
    // The test's own archives replace the generator's in the reference, and
    // the sites serve them.
    const QString ownArchives = root.Path("reference") + QStringLiteral("/archives");
    QVERIFY(WriteOwnArchives(ownArchives));
    const QStringList served = OwnArchiveArguments(ownArchives);
    TLocalSite calm(QStringList{QStringLiteral("--genre-rows"), kGenreRows, QStringLiteral("--max-seconds"),
                                QStringLiteral("86400")} +
                    served);
    QVERIFY(calm.IsRunning());
    TFigures figures;
    TStress stress(root, reference, figures);
    stress.CheckNothingOutside();

    QElapsedTimer clock;
    clock.start();
    const auto more = [&] {
        return sequences > 0 ? figures.sequences < sequences : clock.elapsed() < seconds * 1000LL;
    };
    qsizetype findingsBefore = 0;
    const auto replay = [&] {
        if (figures.findings.size() > findingsBefore) {
            findingsBefore = figures.findings.size();
            qWarning("replay: ORVEL_STRESS_SEED=%u ORVEL_STRESS_SEQUENCES=%d QT_QPA_PLATFORM=offscreen %s", firstSeed,
                     figures.sequences, qPrintable(QCoreApplication::applicationFilePath()));
        }
    };
    // Between runs of the window the user tidies up: some pieces deleted,
    // some taken out of the catalogue (the next update brings them back).
    std::mt19937 tidyRng(firstSeed ^ 0x71d7u);
    std::unique_ptr<TTestWindow> window;
    const auto open = [&] {
        window = std::make_unique<TTestWindow>(StartWindow());
        stress.Attach(*window);
        Seam(*window).List()->setFocus();
    };
    const auto shut = [&] {
        (*window)->FormDestroy();
        window->downloadDatabase->FormDestroy();
        window->downloadLzh->FormDestroy();
        window.reset();
    };
    // Slow enough for a batch still at work when Quit or Cancel comes.
    TLocalSite slow(QStringList{QStringLiteral("--genre-rows"), kGenreRows, QStringLiteral("--delay-ms"),
                                QStringLiteral("300"), QStringLiteral("--max-seconds"), QStringLiteral("86400")} +
                    served);
    QVERIFY(slow.IsRunning());
    const auto restartWith = [&](bool quitDuringABatch) {
        shut();
        stress.TidyUpAsAUser(tidyRng);
        stress.CheckNothingOutside();
        open();
        // A batch of the pieces just deleted, ended by Quit answered Yes.
        if (quitDuringABatch && stress.QuitDuringABatch(slow.BaseUrl())) {
            shut();
            open();
        }
    };
    const auto restart = [&] { restartWith(true); };
    while (more()) {
        if (window)
            restart();
        else
            open();
        if (figures.sequences == 0) {
            // A catalogue to start from.
            Seam(*window).SetSite(calm.BaseUrl(), calm.BaseUrl());
            Seam(*window).Menus().UpdateDatabaseCommand->trigger();
            QVERIFY(WaitForIdle(*window));
            QCOMPARE((*window)->Catalogue().MasterDatabase().Count(), kPieces);
        }
        // A few sequences per run of the window, then shut-down and start-up.
        for (int i = 0; i < 6 && more(); ++i) {
            const std::uint32_t seed = firstSeed + static_cast<std::uint32_t>(figures.sequences);
            std::mt19937 rng(seed);
            TLocalSite site(RandomSiteArguments(rng) + served);
            QVERIFY(site.IsRunning());
            stress.SetSequence(figures.sequences + 1, seed);
            stress.Run(PlanSequence(seed), site.BaseUrl());
            stress.Check();
            stress.CheckNothingOutside();
            ++figures.sequences;
            replay();
        }
        if (!more()) {
            // A restart for a way that needs pieces off disk keeps them off.
            stress.CoverMissingWays(calm.BaseUrl(), slow.BaseUrl(), [&] { restartWith(false); });
            TLocalSite stalled(QStringList{QStringLiteral("--genre-rows"), kGenreRows, QStringLiteral("--fault"),
                                           QStringLiteral(".lzh=stall")} +
                               served);
            QVERIFY(stalled.IsRunning());
            stress.LeaveAStallAlone(PieceFile(5), stalled.BaseUrl());
            replay();
        }
    }
    shut();
    stress.CheckNothingOutside();

    // Every command that could start a flow started it at least once, and
    // every way of starting one was sent where it could act.
    const auto finding = [&](const QString& what) {
        figures.findings << what;
        qWarning("finding: %s", qPrintable(what));
    };
    QStringList counts;
    for (int c = 0; c < CommandCount; ++c) {
        QStringList flows;
        for (int f = 0; f < FlowKinds; ++f)
            if (figures.started[c][f] > 0)
                flows << QStringLiteral("%1 %2").arg(figures.started[c][f]).arg(FlowNames[f]);
        counts << QStringLiteral("  %1: sent %2, could act %3, started %4%5")
                      .arg(CommandNames[c])
                      .arg(figures.sent[c])
                      .arg(figures.CouldAct(c))
                      .arg(flows.isEmpty() ? QStringLiteral("nothing") : flows.join(", "))
                      .arg((figures.refused[c] > 0 ? QStringLiteral(", refused %1 plays").arg(figures.refused[c])
                                                   : QString()) +
                           (figures.refusedForBatch[c] > 0
                                ? QStringLiteral(", refused %1 times during a batch").arg(figures.refusedForBatch[c])
                                : QString()));
        if (figures.CouldAct(c) > 0 && flows.isEmpty())
            finding(QStringLiteral("%1 never started its flow").arg(CommandNames[c]));
    }
    for (const auto& [command, flow] : kWays)
        if (figures.couldAct[command][flow] == 0) {
            const QString why = stress.WhyNot(command, flow);
            finding(QStringLiteral("%1 was never sent where it could start a %2%3")
                        .arg(CommandNames[command], FlowNames[flow],
                             why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
        }
    QStringList cancels;
    for (const auto& [stage, count] : figures.cancels)
        cancels << QStringLiteral("%1: %2").arg(stage).arg(count);
    QStringList ends;
    for (const auto& [end, count] : figures.batchEnds)
        ends << QStringLiteral("%1 %2").arg(count).arg(end);
    qInfo("stress: %d sequences, %d events, %d download dialogs, %d starts of Muse, %d findings\n%s\n  cancels: %s"
          "\n  batches: %d declined; ended %s; %d pieces fetched by them; %d Quit answered Yes"
          "\n  tidied up between runs of the window: %d pieces deleted, %d taken out of the catalogue",
          figures.sequences, figures.events, figures.dialogs, figures.plays, int(figures.findings.size()),
          qPrintable(counts.join('\n')), qPrintable(cancels.join(", ")), figures.batchesDeclined,
          qPrintable(ends.join(", ")), figures.batchPieces, figures.quitYes, figures.tidied, figures.dropped);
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
    // The test shuts its windows itself, also after a Quit.
    QApplication::setQuitOnLastWindowClosed(false);
    GuiStressTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "gui_stress_test.moc"
