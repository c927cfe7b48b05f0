// The window and its dialogs in Japanese, in the font a Japanese desktop
// has: every text is Japanese and fits its control, as the fixed-size
// dialogs place them; under the C locale the same window is English.

#include "app/forms/PlayerForm.h"
#include "app/forms/SiteDlg.h"
#include "app/forms/VerDlg.h"
#include "app/forms/catalogue_list.h"
#include "app/muse_switches.h"
#include "base/translations.h"
#include "catalogue/catalogue_db.h"
#include "catalogue/forms/SearchDlg.h"
#include "fetch/forms/DlLzhDlg.h"
#include "support/window_test_support.h"
#include "ui/error_report.h"
#include "update/forms/DlDataDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QtTest>

#include <functional>
#include <limits>

using namespace orvel;

namespace {

// Gathers language and layout problems as text instead of stopping at the first. The helpers
// measure a string with the font of the control that shows it, TextProblems walks the visible
// controls below a root, and the tests join what they collected into one failure message.
// initTestCase sets the font and the language, then makes the one profile and window that the
// Japanese tests share. The last test switches the translation to English and starts a window of
// its own.
const QString CjkFont = QStringLiteral("Noto Sans CJK JP");

// What Qt draws of a text with access keys: "&&" is "&", a single "&" goes.
QString Shown(const QString& text)
{
    QString shown;
    // At an "&" the loop steps on to the character after it and copies that one, whatever it is:
    // "&File" gives "File", and "A&&B" gives "A&B". An "&" at the very end has nothing after it
    // and stays.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// Kana or a CJK ideograph: the text is Japanese.
bool HoldsJapanese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The ranges are hiragana with katakana, the main block of ideographs, and half-width
        // katakana. One such character is enough, so a text that mixes Japanese and Latin passes.
        // Full-width Latin letters are in none of the ranges and do not count.
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF66 && u <= 0xFF9F))
            return true;
    }
    return false;
}

// Texts the translation keeps as they are: names, and the catalogue's
// genres, which are data.
bool KeptAsItIs(const QString& text)
{
    // Filled once, at the first call. The match is on the whole text and knows no access keys, so
    // callers pass the text through Shown first: "&OK" would not be found, "OK" is.
    static const QSet<QString> kept = [] {
        QSet<QString> names{QStringLiteral("OK"), QStringLiteral("OrvelPlayer"), QStringLiteral("English")};
        for (std::string_view genre : GenreNames)
            names << QString::fromLatin1(genre.data(), static_cast<qsizetype>(genre.size()));
        return names;
    }();
    return kept.contains(text);
}

int Widest(const QFontMetrics& metrics, const QString& text)
{
    // Each line is measured by itself, because horizontalAdvance would add the lines of a text up
    // as if they were one. An empty text is 0 wide.
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// How many rows of its letters a label's height cuts off: the same label,
// taller by as much above as below, draws its text where the label does,
// and shows what lies beyond.
int RowsCut(const QLabel& label)
{
    // Also the limit of what can be found: letters that reach more than 8 rows beyond the label
    // are counted as 8 at that edge.
    constexpr int extra = 8;
    QLabel tall;
    tall.setFont(label.font());
    tall.setPalette(label.palette());
    tall.setTextFormat(label.textFormat());
    tall.setAlignment(label.alignment());
    tall.setIndent(label.indent());
    tall.setMargin(label.margin());
    tall.setText(label.text());
    // A label 20 rows high gives a copy of 36. Rows 8 to 27 of the copy stand for the label
    // itself, rows 0 to 7 and 28 to 35 for what it cuts off. The width stays the same, so the text
    // is laid out as in the label.
    tall.resize(label.width(), label.height() + 2 * extra);
    const QImage image = tall.grab().toImage();
    // The corner pixel is taken as the background, and a pixel of another colour counts as part of
    // a letter. The palette copied above keeps the colours those of the label.
    const QRgb background = image.pixel(0, 0);
    int cut = 0;
    for (int y = 0; y < image.height(); ++y) {
        if (y >= extra && y < extra + label.height())
            continue;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                // A row counts once, however many of its pixels are drawn; the break leaves only
                // the loop over x.
                ++cut;
                break;
            }
    }
    return cut;
}

QString Name(const QWidget* w)
{
    // Names a control in a failure message, for example "QPushButton ResetButton". The second part
    // is empty for a control without an object name.
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// The problems of every label, button, check box and combo box that root
// shows: a text that is not Japanese, a text wider than the room its
// control has for it, a label whose letters are cut at the top or bottom,
// a control outside its parent, two siblings on top of each other.
QStringList TextProblems(const QWidget& root)
{
    QStringList problems;
    // The controls that the first loop checked, kept for the second loop, which compares their
    // places once all of them are known. Labels and buttons without text are not added, so they
    // may lie over others.
    QList<const QWidget*> placed;
    const auto problem = [&](const QWidget* w, const QString& text, const QString& what) {
        // The three texts go into one arg() call, which replaces all the markers in a single pass.
        // With chained calls, a "%1" inside the control's own text would be taken for a marker.
        problems << QStringLiteral("%1 \"%2\": %3").arg(Name(w), text, what);
    };
    // Language and width are judged separately, so one text can give two problems. Passing false
    // for japanese drops only the language check.
    const auto checkText = [&](const QWidget* w, const QString& text, int room, bool japanese = true) {
        if (japanese && !HoldsJapanese(text) && !KeptAsItIs(Shown(text)))
            problem(w, text, QStringLiteral("not Japanese"));
        const int width = Widest(w->fontMetrics(), Shown(text));
        if (width > room)
            problem(w, text, QStringLiteral("%1 px wide in %2 px").arg(width).arg(room));
    };
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        // Asks whether the control would show when root does, so controls on a hidden parent are
        // passed over, and root itself need not be on the screen yet.
        if (!w->isVisibleTo(&root))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            placed << label;
            if (label->wordWrap()) {
                // Broken into lines: all of them must be there.
                checkText(label, label->text(), std::numeric_limits<int>::max());
                // Width is no limit for a wrapped label, which is why the check above gets the
                // largest int as its room. What can go wrong is the height: the lines needed at
                // the present width must fit into it.
                if (label->heightForWidth(label->width()) > label->height())
                    problem(label, label->text(), QStringLiteral("needs more lines than it has"));
                continue;
            }
            const QString text = label->textFormat() == Qt::PlainText ? label->text() : Shown(label->text());
            checkText(label, text, label->contentsRect().width());
            if (const int cut = RowsCut(*label); cut > 0)
                problem(label, text, QStringLiteral("%1 rows of its letters cut off").arg(cut));
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            placed << button;
            // The style decides how much of a button is left for its text, within the frame or
            // beside the check mark, so it is asked with the same kind of option that it gets for
            // drawing. Buttons that are not check boxes are measured as push buttons.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
            // A style may lay out the default button differently, and initFrom does not fill in
            // this flag.
            if (const auto* push = qobject_cast<const QPushButton*>(button); push && push->isDefault())
                option.features |= QStyleOptionButton::DefaultButton;
            const QRect room = button->style()->subElementRect(
                check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
            checkText(button, button->text(), room.width());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            placed << combo;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            // Whether the box is editable and has a frame can change the rectangle of its edit
            // field, so both are set before the style is asked.
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            const QRect room =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            // Every choice, as it shows in the closed box; the first is the
            // program's "(None)", the others the catalogue's own marks.
            for (int i = 0; i < combo->count(); ++i)
                checkText(combo, combo->itemText(i), room.width(), i == 0);
        }
    }
    const auto textOf = [](const QWidget* w) {
        if (const auto* label = qobject_cast<const QLabel*>(w))
            return label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            return button->text();
        // The cast is used unchecked: what is neither label nor button in placed has to be a combo
        // box. Another kind of control added to placed needs its own branch here first.
        return qobject_cast<const QComboBox*>(w)->currentText();
    };
    for (const QWidget* w : placed) {
        const QWidget* parent = w->parentWidget();
        // Both rectangles are in the parent's coordinates, where its own starts at 0,0. A control
        // at x 90 and 20 wide ends at 109 and is reported in a parent 100 wide.
        if (parent && !parent->rect().contains(w->geometry()))
            problem(w, textOf(w), QStringLiteral("outside its parent"));
        // Comparing the addresses reports each pair once and keeps a control from being compared
        // with itself. Only controls of the same parent are compared, as geometry() has no common
        // origin otherwise.
        for (const QWidget* other : placed)
            if (other < w && other->parentWidget() == parent && other->geometry().intersects(w->geometry()))
                problem(w, textOf(w), QStringLiteral("overlaps %1 \"%2\"").arg(Name(other), textOf(other)));
    }
    return problems;
}

QString Joined(const QStringList& problems)
{
    // The leading line break puts the first problem on a line of its own, below what Qt Test
    // prints before it.
    return QStringLiteral("\n") + problems.join(QLatin1Char('\n'));
}

} // namespace

class JapaneseWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after each test, also after one that a failed check left early.
    void cleanup() { CancelPendingAnswers(); }
    void menusAndWindow();
    void updateDialog();
    void archiveDialog();
    void searchDialog();
    void siteDialog();
    void versionDialog();
    void questionBox();
    // Has to stay last. Qt Test runs the tests in the order declared here, and this one installs
    // English, after which tr() in the tests above would no longer give Japanese.
    void cLocaleReadsEnglish();

private:
    // Declared before the window, so that it is destroyed after it: the window is started on this
    // profile's settings and catalogue.
    std::unique_ptr<TTestProfile> profile_;
    std::unique_ptr<TTestWindow> window_;
};

void JapaneseWindowTest::initTestCase()
{
    // With another font in its place, the widths measured would mean nothing. A failure here makes
    // Qt Test skip the tests instead of running them.
    QVERIFY2(QFontDatabase::families().contains(CjkFont),
             "the font Noto Sans CJK JP is not installed (Debian's fonts-noto-cjk; scripts/setup installs it)");
    QFont font = QApplication::font();
    // Only the family is replaced; the size and the other properties stay those of the
    // application's font.
    font.setFamilies({CjkFont});
    QApplication::setFont(font);
    // Before any window is made: every text is made in the language.
    QCOMPARE(InstallTranslations(QStringLiteral("ja")), QStringLiteral("ja"));

    profile_ = std::make_unique<TTestProfile>();
    // Settings and catalogue are written before StartWindow, so the window finds them when it
    // starts. The two pieces also give questionBox something to ask about.
    profile_->WriteSettings();
    profile_->WriteCatalogue(CatalogueLine("", "歌僕道心のえに", "Popular", "   1", "m00715.lzh") +
                             CatalogueLine("", "Bravo", "Television", "   2", "b.lzh"));
    window_ = std::make_unique<TTestWindow>(StartWindow());
    QVERIFY(window_->form);
    QVERIFY(QTest::qWaitForWindowExposed(window_->form.get()));
}

void JapaneseWindowTest::menusAndWindow()
{
    // The first star opens the unique_ptr, the second is TTestWindow's own and gives the form.
    TOrvelPlayerForm& form = **window_;
    QStringList problems;

    // The bar's titles, each whole on the bar (none pushed into its "»").
    QMenuBar* bar = form.menuBar();
    problems << AccessKeyProblems(QStringLiteral("menu bar"), bar->actions());
    for (QAction* title : bar->actions()) {
        const QRect room = bar->actionGeometry(title);
        const int width = bar->fontMetrics().horizontalAdvance(Shown(title->text()));
        if (!HoldsJapanese(title->text()))
            problems << QStringLiteral("menu bar \"%1\": not Japanese").arg(title->text());
        if (room.isEmpty() || !bar->rect().contains(room) || width > room.width())
            problems << QStringLiteral("menu bar \"%1\": %2 px wide at %3,%4 %5x%6 on a bar %7 px wide")
                            .arg(title->text())
                            .arg(width)
                            .arg(room.x())
                            .arg(room.y())
                            .arg(room.width())
                            .arg(room.height())
                            .arg(bar->width());
    }

    // Every item: Japanese, its text and its shortcut within its row, the
    // menu narrower than the window.
    for (QMenu* menu : AllMenus(form)) {
        // The menus have not been opened yet. Polishing gives a menu its final style and font,
        // which the sizes asked for below depend on.
        menu->ensurePolished();
        problems << AccessKeyProblems(menu->objectName(), menu->actions());
        if (menu->sizeHint().width() > form.width())
            problems << QStringLiteral("%1: %2 px wide, wider than the window")
                            .arg(menu->objectName())
                            .arg(menu->sizeHint().width());
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                continue;
            const QString text = item->text();
            if (!HoldsJapanese(text) && !KeptAsItIs(Shown(text)))
                problems << QStringLiteral("%1 \"%2\": not Japanese").arg(menu->objectName(), text);
            const QFontMetrics metrics = menu->fontMetrics();
            // The least a row needs: the gap between text and shortcut and the margins are not
            // added. A text of 100 px with a shortcut of 40 px is reported in a row of 130 px. An
            // item without a shortcut adds 0.
            const int width = metrics.horizontalAdvance(Shown(text)) +
                              metrics.horizontalAdvance(item->shortcut().toString(QKeySequence::NativeText));
            if (width > menu->actionGeometry(item).width())
                problems << QStringLiteral("%1 \"%2\": %3 px wide in %4 px")
                                .arg(menu->objectName(), text)
                                .arg(width)
                                .arg(menu->actionGeometry(item).width());
        }
    }
    // Muse's switches stay as Muse spells them, each its own access key.
    const TPlayerMenus& menus = Seam(form).Menus();
    for (std::size_t i = 0; i < menus.MuseOptionItems.size(); ++i) {
        // Exactly two characters are read, so every switch must have at least two. From "*a" the
        // check below builds "*&a (", which is how the item's text must begin; the words after the
        // bracket are free to be translated.
        const QString museSwitch = QString::fromLatin1(MuseSwitch(static_cast<int>(i)).data(), 2);
        const QString text = menus.MuseOptionItems[i]->text();
        if (!text.startsWith(museSwitch.left(1) + QLatin1Char('&') + museSwitch.mid(1) + QLatin1String(" (")))
            problems
                << QStringLiteral("Muse option \"%1\": not the switch %2 with its access key").arg(text, museSwitch);
    }

    // The list's captions within their columns as they first are.
    QHeaderView* header = Seam(form).List()->header();
    // The header keeps this margin on both sides of a caption, so a caption of 40 px with a margin
    // of 4 needs a column of 48.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < header->count(); ++c) {
        const QString caption = Seam(form).ListModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int width = header->fontMetrics().horizontalAdvance(caption);
        if (!caption.isEmpty() && (!HoldsJapanese(caption) || width + 2 * margin > header->sectionSize(c)))
            problems << QStringLiteral("column \"%1\": %2 px and margins in %3 px")
                            .arg(caption)
                            .arg(width)
                            .arg(header->sectionSize(c));
    }
    // Checked by hand, since TextProblems passes over line edits.
    QLineEdit* filter = Seam(form).Filter();
    if (!HoldsJapanese(filter->placeholderText()) ||
        filter->fontMetrics().horizontalAdvance(filter->placeholderText()) > filter->width())
        problems << QStringLiteral("find field \"%1\"").arg(filter->placeholderText());

    // A status text and the window's labels.
    menus.ShowNewPiecesCommand->trigger();
    auto* status = form.statusBar()->findChild<QLabel*>(QStringLiteral("StatusText"));
    QVERIFY(status != nullptr);
    QVERIFY(!status->text().isEmpty());
    // The bar lays the new text out when the events are processed.
    QCoreApplication::processEvents();
    problems << TextProblems(form);
    QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));
}

void JapaneseWindowTest::updateDialog()
{
    TDownloadDatabaseDialog& dialog = *window_->downloadDatabase;
    // show() returns at once, unlike exec(), so the test can measure the dialog while it is open.
    // It waits for the exposed window first, as the controls have their final places only then.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList problems = TextProblems(dialog);
    // Each genre as it reads while its pages are parsed, bytes in the
    // millions.
    const QString progress = TDownloadDatabaseDialog::tr(" (%1 bytes)").arg(QStringLiteral("12,345,678")) +
                             TDownloadDatabaseDialog::tr(" (Parsing ...)");
    // The progress is added behind the genre each label already shows, and the whole dialog is
    // measured a second time. A problem that was there before is therefore listed twice.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->objectName().startsWith(QLatin1String("GenreLabel")))
            label->setText(label->text() + progress);
    problems << TextProblems(dialog);
    // Hidden before the check, because a failing QVERIFY2 returns from the test and would leave
    // the dialog open for the next one.
    dialog.hide();
    QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));
}

void JapaneseWindowTest::archiveDialog()
{
    TDownloadLzhDialog& dialog = *window_->downloadLzh;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* message = dialog.findChild<QLabel*>(QStringLiteral("MessageLabel"));
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    QVERIFY(message && bar);
    QStringList problems;
    // Both stages, with a file name of the catalogue's longest kind.
    for (const QString& text : {TDownloadLzhDialog::tr("Downloading HTML data ..."),
                                TDownloadLzhDialog::tr("Downloading %1...").arg(QStringLiteral("m12345.lzh"))}) {
        // Both texts go through the same label, so each is measured before the next replaces it.
        message->setText(text);
        problems << TextProblems(dialog);
    }
    const QString bytes =
        TDownloadLzhDialog::tr("%1 of %2 bytes").arg(QStringLiteral("1,234,567"), QStringLiteral("1,234,567"));
    // TextProblems does not look at progress bars, so the bar's text is measured here against the
    // full width of the bar. The same number on both sides is the state at the end of a download,
    // when the text is longest.
    if (!HoldsJapanese(bytes) || bar->fontMetrics().horizontalAdvance(bytes) > bar->width())
        problems << QStringLiteral("progress \"%1\" in %2 px").arg(bytes).arg(bar->width());
    dialog.hide();
    QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));
}

void JapaneseWindowTest::searchDialog()
{
    TSearchDialog& dialog = *window_->search;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // One pass is enough: for a combo box, TextProblems measures every choice, not just the
    // current one.
    const QStringList problems = TextProblems(dialog);
    dialog.hide();
    QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));
}

void JapaneseWindowTest::siteDialog()
{
    TSiteDialog& dialog = *window_->site;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* catalogue = dialog.findChild<QLineEdit*>(QStringLiteral("CatalogueUrlEdit"));
    auto* ranking = dialog.findChild<QLineEdit*>(QStringLiteral("RankingUrlEdit"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OkButton"));
    QVERIFY(catalogue && ranking && ok);
    QStringList problems = TextProblems(dialog);
    // Each problem an address can have, under both fields.
    for (const char* url : {"ftp://www.example.jp/", "http://www.example.jp/a b/", "http:///",
                            "http://www.example.jp:0/", "http://www.example.jp"}) {
        // The five addresses have, in turn, another scheme, a space in the path, no host, port 0
        // and no slash after the host.
        catalogue->setText(QString::fromLatin1(url));
        ranking->setText(QString::fromLatin1(url));
        ok->click();
        // An address that was accepted would close the dialog, and the next rounds would measure
        // nothing of use. Still being open shows that OK refused it.
        QVERIFY(dialog.isVisible());
        auto* shown = dialog.findChild<QLabel*>(QStringLiteral("CatalogueUrlProblem"));
        QVERIFY(shown && !shown->text().isEmpty());
        problems << TextProblems(dialog);
    }
    dialog.hide();
    QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));
}

void JapaneseWindowTest::versionDialog()
{
    QStringList problems;
    bool opened = false;
    // Set up before the command is triggered, since trigger() returns only when the modal dialog
    // has closed. The results are carried out in variables and checked afterwards: a failed
    // QVERIFY inside the lambda would leave only the lambda, not the test.
    WhenModal([&](QDialog& dialog) {
        opened = qobject_cast<TVersionDialog*>(&dialog) != nullptr;
        problems = TextProblems(dialog);
    });
    Seam(**window_).Menus().VersionCommand->trigger();
    // Without this, a dialog that did not open would leave the list of problems empty, and the
    // test would pass.
    QVERIFY(opened);
    QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));
}

void JapaneseWindowTest::questionBox()
{
    // Neither piece is on disk: the batch asks first.
    Seam(**window_).List()->setFocus();
    Seam(**window_).Menus().FetchShownPiecesCommand->trigger();
    // The question does not hold up trigger(), so it is looked up by its name and then waited for
    // until it shows.
    auto* box = window_->form->findChild<QMessageBox*>(QStringLiteral("FetchShownPiecesQuestion"));
    QVERIFY(box != nullptr);
    QTRY_VERIFY(box->isVisible());
    const QStringList problems = TextProblems(*box);
    // Answered before the result is checked, so that a failure leaves no open question behind, and
    // followed by a wait until the window is idle again for the next test.
    box->button(QMessageBox::No)->click();
    QVERIFY(WaitForIdle(*window_));
    QVERIFY2(problems.isEmpty(), qPrintable(Joined(problems)));
}

void JapaneseWindowTest::cLocaleReadsEnglish()
{
    // The desktop's language, which main() made C: the English originals.
    QCOMPARE(InstallTranslations(QString()), QStringLiteral("en"));
    // A profile and window of its own, since the shared window was made with Japanese texts. The
    // profile comes first here too, so that the window is destroyed before it.
    TTestProfile profile;
    profile.WriteSettings();
    TTestWindow window = StartWindow();
    QVERIFY(window.form);
    const QList<QAction*> titles = window->menuBar()->actions();
    QVERIFY(!titles.isEmpty());
    QCOMPARE(titles.first()->text(), QStringLiteral("&File"));
    QCOMPARE(Seam(window).Menus().UpdateDatabaseCommand->text(), QStringLiteral("&Update Orvel database ..."));
    QCOMPARE(Seam(window).Menus().MuseOptionItems[0]->text(), QStringLiteral("*&a (Flip automatically)"));
    QCOMPARE(Seam(window).ListModel()->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Mem."));
    QCOMPARE(window.search->windowTitle(), QStringLiteral("Search music - OrvelPlayer"));
    auto* reset = window.search->findChild<QPushButton*>(QStringLiteral("ResetButton"));
    QVERIFY(reset != nullptr);
    QCOMPARE(reset->text(), QStringLiteral("Reset"));
    window.form->close();
}

// The environment has to be set before the application object exists, because Qt takes the
// system's locale from it. QTEST_MAIN has no place for that and would make an application of Qt's
// own class.
int main(int argc, char** argv)
{
    // The desktop speaks C, whatever this machine's locale: only the
    // window's own choice makes it Japanese.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    qunsetenv("LANGUAGE");
    qunsetenv("LC_MESSAGES");
    TOrvelApplication app(argc, argv);
    // Made after the application and so destroyed before it: the test owns the shared window, and
    // no widget may outlive the application object.
    JapaneseWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "japanese_window_test.moc"
