/*
 * Drives the search dialog through its public calls and its named child widgets, and checks what
 * it leaves in a target catalogue. Conditions go in through SetConditions, ApplyFilter or Execute
 * rewrites the target from the source, and Numbers boils the result down to a list of record
 * numbers that shows both content and order. The tests that run Execute hand WhenModal a callback
 * first, because Execute returns only after the dialog has closed. The settings file is shared
 * state reached by name, so init points each run at a fresh one before a dialog is built.
 */
#include "catalogue/forms/SearchDlg.h"

#include "support/window_test_support.h"

#include "base/ini_file.h"
#include "catalogue/catalogue_db.h"
#include "base/orvel_error.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

using namespace orvel;

namespace {

// Only the fields the filter tests care about are parameters. The date is the same for all records
// and the file name follows from the number, so 6 gives m6.lzh. Numbers must stay unique within a
// catalogue, since applyFilter looks records up by them.
std::unique_ptr<TOrvelDBRecord> MakeRecord(int number, const char* state, const char* star, const char* title,
                                           const char* genre, const char* author)
{
    auto record = std::make_unique<TOrvelDBRecord>();
    record->SetField(State, state);
    record->SetField(Star, star);
    record->SetField(Title, title);
    record->SetField(Genre, genre);
    record->SetField(Author, author);
    record->SetField(Date, "2003/04/05");
    record->SetField(Number, std::to_string(number));
    record->SetField(File, "m" + std::to_string(number) + ".lzh");
    return record;
}

// Numbers 1..7, each record built to pass or fail particular conditions.
void FillSource(TOrvelDatabase& source)
{
    // The expected lists in applyFilter_data depend on these exact values. Records 3, 4, 5 and 7
    // hold two spaces, two spaces, nothing and one space as star, so a filter that trimmed would
    // return too many. Records 1, 2 and 3 spell the title word in three different cases.
    source.Add(MakeRecord(1, "", "★", "Spring Song", "Popular", "Alice"));
    source.Add(MakeRecord(2, "@", "☆", "spring song", "Classical", "Bob"));
    source.Add(MakeRecord(3, "+", "  ", "SONG", "Movie", "alice"));
    source.Add(MakeRecord(4, "", "  ", " Lead", "Game", "Alice Smith"));
    source.Add(MakeRecord(5, "+", "", "Song of Bob", "Popular", "Bob"));
    source.Add(MakeRecord(6, "@", "★", "Other Song", "Other", "Carol"));
    source.Add(MakeRecord(7, "+", " ", "さくらの歌", "Folk", "作者不詳"));
}

// A target as an earlier search may have left it: other records, other order.
void FillStaleTarget(TOrvelDatabase& target)
{
    // Number 99 is not in the source and 6 stands before 1, so a filter that appended to the
    // target, or kept its old order, shows up in the compared numbers.
    target.Add(MakeRecord(6, "@", "★", "Other Song", "Other", "Carol"));
    target.Add(MakeRecord(99, "+", "☆", "Stale", "Wind", "Nobody"));
    target.Add(MakeRecord(1, "", "★", "Spring Song", "Popular", "Alice"));
}

// Keeps catalogue order. A number field that does not parse becomes 0, which no test record uses,
// so it fails the comparison instead of passing unnoticed.
QList<int> Numbers(const TOrvelDatabase& db)
{
    QList<int> numbers;
    for (int i = 0; i < db.Count(); ++i)
        numbers.append(QString::fromStdString(std::string(db.GetRecord(i).GetField(Number))).toInt());
    return numbers;
}

// Finds a control by object name and type, at whatever depth it sits. It ends the whole run when
// there is none, because QVERIFY can only return from a void function and callers use the pointer
// at once. The dialog keeps ownership.
template <typename T>
T* Child(QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        qFatal("missing child %s", name);
    return child;
}

// Positions in the three combo boxes plus the two texts. The defaults describe a dialog without
// conditions, index 0 being (None), and resetThenCancel relies on that. Tests fill it by position,
// so swapping two of the ints still compiles.
struct Conditions {
    int state = 0;
    int star = 0;
    int genre = 0;
    QString title;
    QString author;
};

void SetConditions(QWidget& dialog, const Conditions& c)
{
    Child<QComboBox>(dialog, "StateComboBox")->setCurrentIndex(c.state);
    Child<QComboBox>(dialog, "StarComboBox")->setCurrentIndex(c.star);
    Child<QComboBox>(dialog, "GenreComboBox")->setCurrentIndex(c.genre);
    Child<QLineEdit>(dialog, "TitleEdit")->setText(c.title);
    Child<QLineEdit>(dialog, "AuthorEdit")->setText(c.author);
}

// The values must stay in the member order of Conditions, since the braces assign them by
// position.
Conditions ReadConditions(QWidget& dialog)
{
    return {Child<QComboBox>(dialog, "StateComboBox")->currentIndex(),
            Child<QComboBox>(dialog, "StarComboBox")->currentIndex(),
            Child<QComboBox>(dialog, "GenreComboBox")->currentIndex(), Child<QLineEdit>(dialog, "TitleEdit")->text(),
            Child<QLineEdit>(dialog, "AuthorEdit")->text()};
}

// A failing QCOMPARE returns from this helper only, not from the test that called it. The callers
// therefore use it as their last step.
void CompareConditions(const Conditions& actual, const Conditions& expected)
{
    QCOMPARE(actual.state, expected.state);
    QCOMPARE(actual.star, expected.star);
    QCOMPARE(actual.genre, expected.genre);
    QCOMPARE(actual.title, expected.title);
    QCOMPARE(actual.author, expected.author);
}

// The first three close the dialog as accepted, the last three as cancelled; execute_data pairs
// each with its result.
enum class CloseBy { Enter, KeypadEnter, OkClick, Escape, CancelClick, CloseBox };

} // namespace

// Lets a test data column carry the enum. The macro specialises a Qt template, so it has to stand
// at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(CloseBy)

class SearchDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and for a function with data once per row.
    void init();

    // Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for
    // the slot it is named after, and each QFETCH name must equal a column name there.
    void formAndTabOrder();
    void controls_data();
    void controls();
    void comboItems_data();
    void comboItems();

    void applyFilter_data();
    void applyFilter();

    void execute_data();
    void execute();
    void resetThenCancel();

    void storedPosition();
    void formDestroyPassesWriteErrorOn();

private:
    // Holds the settings files and is deleted with them when the test object goes.
    QTemporaryDir dir_;
    // A member, so that it keeps growing from run to run: the first file is orvelplayer1.ini, the
    // next orvelplayer2.ini.
    int iniCount_ = 0;
};

void SearchDialogTest::init()
{
    // A failure here makes Qt Test skip the test function, so no test runs against a folder that
    // could not be made.
    QVERIFY(dir_.isValid());
    // Every test starts without a settings file.
    SetIniFileName(dir_.filePath(QStringLiteral("orvelplayer%1.ini").arg(++iniCount_)).toStdString());
}

void SearchDialogTest::controls_data()
{
    // The name is both the row's label and the object name searched for. The corners and widths
    // form one grid: 232 + 120, 24 + 328 and 264 + 88 all end at x = 352, which leaves 24 to the
    // right edge of the 376 wide form.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // width or height 0: not checked
    QTest::addColumn<QString>("text");

    QTest::newRow("StateLabel") << "StateLabel" << QRect(24, 24, 0, 0) << "State";
    QTest::newRow("StarLabel") << "StarLabel" << QRect(128, 24, 0, 0) << "Star";
    QTest::newRow("GenreLabel") << "GenreLabel" << QRect(232, 24, 0, 0) << "Genre";
    QTest::newRow("TitleLabel") << "TitleLabel" << QRect(24, 88, 0, 0) << "Title";
    QTest::newRow("AuthorLabel") << "AuthorLabel" << QRect(24, 144, 0, 0) << "Author";
    QTest::newRow("StateComboBox") << "StateComboBox" << QRect(24, 48, 80, 0) << "(None)";
    QTest::newRow("StarComboBox") << "StarComboBox" << QRect(128, 48, 80, 0) << "(None)";
    QTest::newRow("GenreComboBox") << "GenreComboBox" << QRect(232, 48, 120, 0) << "(None)";
    QTest::newRow("TitleEdit") << "TitleEdit" << QRect(24, 112, 328, 0) << "";
    QTest::newRow("AuthorEdit") << "AuthorEdit" << QRect(24, 168, 328, 0) << "";
    QTest::newRow("ResetButton") << "ResetButton" << QRect(72, 216, 88, 24) << "Reset";
    QTest::newRow("OkButton") << "OkButton" << QRect(168, 216, 88, 24) << "Ok";
    QTest::newRow("CancelButton") << "CancelButton" << QRect(264, 216, 88, 24) << "Cancel";
}

void SearchDialogTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    TSearchDialog dialog;
    auto* widget = dialog.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    // pos() is relative to the parent widget, so these corners assume that the controls' parent
    // starts at the dialog's own origin.
    QCOMPARE(widget->pos(), geometry.topLeft());
    if (geometry.width() > 0)
        QCOMPARE(widget->width(), geometry.width());
    if (geometry.height() > 0)
        QCOMPARE(widget->height(), geometry.height());

    // One body serves four kinds of control, and the cast that succeeds picks the checks. The text
    // column means the caption, the current item or the content accordingly.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), text);
        // Plain text is asked for because a label's default is to guess whether its text is
        // markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QCOMPARE(combo->currentText(), text);
        QVERIFY(!combo->isEditable());
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        QCOMPARE(edit->text(), text);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), text);
        // Compared for all three buttons, so Ok must be the default and the others must not. In
        // execute, Enter pressed in the state box is expected to accept through this.
        QCOMPARE(button->isDefault(), name == QLatin1String("OkButton"));
    } else {
        // Without this branch a control of another class would pass with only its geometry
        // checked.
        QFAIL("unexpected kind of control");
    }
}

// Walks Qt's focus chain from the state box and collects the names of the widgets that Tab can
// reach.
void SearchDialogTest::formAndTabOrder()
{
    TSearchDialog dialog;
    VerifyFixedDialogFrame(dialog, "SearchDialog", "Search music - OrvelPlayer", QSize(376, 264));
    // The dialog is used again after closing, so closing must not delete it.
    QVERIFY(!dialog.testAttribute(Qt::WA_DeleteOnClose));

    QStringList order;
    QWidget* widget = dialog.findChild<QWidget*>(QStringLiteral("StateComboBox"));
    QVERIFY(widget != nullptr);
    // The chain is a ring, so the walk stops when it is back at the state box. The test comes
    // after the body because the start itself has that name. The limit of 20 collected names ends
    // the walk if the ring never leads back.
    do {
        // The chain also holds widgets that Tab skips, such as labels. Focus policies are bit
        // sets, hence the mask instead of a comparison.
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != nullptr && order.size() < 20 && widget->objectName() != QLatin1String("StateComboBox"));

    QCOMPARE(order, QStringList({"StateComboBox", "StarComboBox", "GenreComboBox", "TitleEdit", "AuthorEdit",
                                 "ResetButton", "OkButton", "CancelButton"}));
}

void SearchDialogTest::comboItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("visibleItems"); // 0: not checked

    // Some records carry the state @, yet there is no item for it.
    QTest::newRow("state") << "StateComboBox" << QStringList({"(None)", "", "+"}) << 0;
    QTest::newRow("star") << "StarComboBox" << QStringList({"(None)", "★", "☆", "  "}) << 0;
    QStringList genres{"(None)"};
    // The names follow (None) in the order of GenreNames, so combo index i stands for GenreNames[i
    // - 1]. The length is passed along because a string_view need not end in a zero byte.
    for (std::string_view genre : GenreNames)
        genres << QString::fromUtf8(genre.data(), static_cast<qsizetype>(genre.size()));
    // Thirteen rows show (None) and twelve genres without scrolling; 12 is also the highest genre
    // index applyFilter_data uses.
    QTest::newRow("genre") << "GenreComboBox" << genres << 13;
}

void SearchDialogTest::comboItems()
{
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    QFETCH(int, visibleItems);

    TSearchDialog dialog;
    auto* combo = dialog.findChild<QComboBox*>(name);
    QVERIFY(combo != nullptr);
    QStringList actual;
    for (int i = 0; i < combo->count(); ++i)
        actual << combo->itemText(i);
    // Comparing whole lists catches a wrong order as well as a missing item, and the order matters
    // because the other tests choose items by index.
    QCOMPARE(actual, items);
    QCOMPARE(combo->currentIndex(), 0);
    if (visibleItems > 0)
        QCOMPARE(combo->maxVisibleItems(), visibleItems);
}

void SearchDialogTest::applyFilter_data()
{
    // The first three columns are combo indexes, not field values, and 0 sets no condition. Index
    // 1 of the state box is a real condition although its text is empty.
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("star");
    QTest::addColumn<int>("genre");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QList<int>>("expected");

    // Items - state: 1 "", 2 "+"; star: 1 ★, 2 ☆, 3 two spaces;
    // genre: 1 Popular, 3 Movie, 12 Other.
    QTest::newRow("no condition: full copy in source order") << 0 << 0 << 0 << ""
                                                             << "" << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("state empty: not @, not +") << 1 << 0 << 0 << ""
                                               << "" << QList<int>{1, 4};
    QTest::newRow("state +") << 2 << 0 << 0 << ""
                             << "" << QList<int>{3, 5, 7};
    QTest::newRow("star black") << 0 << 1 << 0 << ""
                                << "" << QList<int>{1, 6};
    QTest::newRow("star white") << 0 << 2 << 0 << ""
                                << "" << QList<int>{2};
    // Records 3 and 4 hold exactly two spaces. Record 5 with an empty star and record 7 with one
    // space must stay out.
    QTest::newRow("star two spaces: not empty, not one space") << 0 << 3 << 0 << ""
                                                               << "" << QList<int>{3, 4};
    QTest::newRow("genre first") << 0 << 0 << 1 << ""
                                 << "" << QList<int>{1, 5};
    QTest::newRow("genre last") << 0 << 0 << 12 << ""
                                << "" << QList<int>{6};
    QTest::newRow("title is case-sensitive") << 0 << 0 << 0 << "Song"
                                             << "" << QList<int>{1, 5, 6};
    QTest::newRow("title lower case") << 0 << 0 << 0 << "song"
                                      << "" << QList<int>{2};
    // Records 1 and 6 have a space before the word. In record 5 the title starts with it, so a
    // trimmed condition would wrongly let 5 in.
    QTest::newRow("title leading space is not trimmed") << 0 << 0 << 0 << " Song"
                                                        << "" << QList<int>{1, 6};
    // Only records 3 and 7 have no space in the title; in record 4 it is the leading one that
    // counts.
    QTest::newRow("title of one space is a condition") << 0 << 0 << 0 << " "
                                                       << "" << QList<int>{1, 2, 4, 5, 6};
    QTest::newRow("title non-ASCII") << 0 << 0 << 0 << "くら"
                                     << "" << QList<int>{7};
    QTest::newRow("author is case-sensitive") << 0 << 0 << 0 << ""
                                              << "Alice" << QList<int>{1, 4};
    // The title alone gives 1, 5 and 6 and the author alone 2 and 5, so only record 5 meets both.
    QTest::newRow("title and author must both match") << 0 << 0 << 0 << "Song"
                                                      << "Bob" << QList<int>{5};
    QTest::newRow("every condition") << 2 << 3 << 3 << "SO"
                                     << "ali" << QList<int>{3};
    // State "" leaves 1 and 4 while the white star is only on 2. The stale target must end up
    // empty, not untouched.
    QTest::newRow("nothing matches") << 1 << 2 << 0 << ""
                                     << "" << QList<int>{};
}

void SearchDialogTest::applyFilter()
{
    QFETCH(int, state);
    QFETCH(int, star);
    QFETCH(int, genre);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QList<int>, expected);

    TOrvelDatabase source;
    FillSource(source);
    TOrvelDatabase target;
    // The target starts filled so that the test also proves it is emptied before the copy.
    FillStaleTarget(target);

    TSearchDialog dialog;
    SetConditions(dialog, {state, star, genre, title, author});
    // Target first, source second, as in Execute. Both have the same type, so a swap would
    // compile. ApplyFilter takes no arguments and works on the catalogues named here, so this call
    // has to come before it.
    dialog.SetCatalogues(&target, &source);
    dialog.ApplyFilter();

    QCOMPARE(Numbers(target), expected);
    // Whole records are copied, every field.
    for (int i = 0; i < target.Count(); ++i) {
        // Find cannot miss here: the numbers have just been compared with a list drawn from 1 to
        // 7, and a mismatch would already have left the test.
        const int at = source.Find(Number, target.GetRecord(i).GetField(Number));
        QCOMPARE(target.GetRecord(i).GetCSVLine(), source.GetRecord(at).GetCSVLine());
    }
    QCOMPARE(source.Count(), 7);
}

void SearchDialogTest::execute_data()
{
    QTest::addColumn<CloseBy>("closeBy");
    // Stands for two things at once: the value Execute returns and whether the target is
    // rewritten.
    QTest::addColumn<bool>("accepted");

    QTest::newRow("Enter") << CloseBy::Enter << true;
    QTest::newRow("keypad Enter") << CloseBy::KeypadEnter << true;
    QTest::newRow("Ok") << CloseBy::OkClick << true;
    QTest::newRow("Esc") << CloseBy::Escape << false;
    QTest::newRow("Cancel") << CloseBy::CancelClick << false;
    QTest::newRow("close box") << CloseBy::CloseBox << false;
}

void SearchDialogTest::execute()
{
    QFETCH(CloseBy, closeBy);
    QFETCH(bool, accepted);

    TOrvelDatabase source;
    FillSource(source);
    TOrvelDatabase target;
    FillStaleTarget(target);
    // A copy taken before the dialog runs, 6, 99, 1, which a cancelled search must leave as it is.
    const QList<int> stale = Numbers(target);

    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 500, 400);
    mainWindow.show();
    // The main window owns the dialog. The QPointer turns null if the dialog is deleted, which the
    // check after closing depends on; a plain pointer would dangle instead.
    QPointer<TSearchDialog> dialog = new TSearchDialog(&mainWindow);
    // Matches record 5 only.
    const Conditions chosen{2, 0, 1, QStringLiteral("Song"), QStringLiteral("Bob")};
    SetConditions(*dialog, chosen);
    // Left elsewhere by an earlier use; each use starts at the state box.
    Child<QLineEdit>(*dialog, "AuthorEdit")->setFocus();

    // Filled inside the callback and checked after Execute has returned. A failing QCOMPARE in the
    // lambda would leave the lambda only, not the test.
    QString focusAtOpen;
    bool closedByAction = false;
    WhenModal([&](QDialog& open) {
        // Keys go to the widget that has the focus, as they would for a user, so they must travel
        // from the combo box up to the dialog to have an effect.
        QWidget* focus = open.focusWidget();
        focusAtOpen = focus != nullptr ? focus->objectName() : QString();
        switch (closeBy) {
        case CloseBy::Enter: QTest::keyClick(focus, Qt::Key_Return); break;
        // The keypad's Enter is a key code of its own in Qt, different from Key_Return, and so
        // needs its own row.
        case CloseBy::KeypadEnter: QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier); break;
        case CloseBy::OkClick: QTest::mouseClick(Child<QPushButton>(open, "OkButton"), Qt::LeftButton); break;
        case CloseBy::Escape: QTest::keyClick(focus, Qt::Key_Escape); break;
        case CloseBy::CancelClick: QTest::mouseClick(Child<QPushButton>(open, "CancelButton"), Qt::LeftButton); break;
        case CloseBy::CloseBox: open.close(); break;
        }
        // Read before the callback ends, so it proves that the key or click itself closed the
        // dialog.
        closedByAction = !open.isVisible();
    });
    const bool result = dialog->Execute(target, source);

    QCOMPARE(focusAtOpen, QStringLiteral("StateComboBox"));
    QVERIFY(closedByAction);
    QCOMPARE(result, accepted);
    // Accepting replaces 6, 99, 1 by record 5 alone; each way of cancelling keeps the old three.
    QCOMPARE(Numbers(target), accepted ? QList<int>{5} : stale);

    // Closing only hides it; the conditions wait for the next use. The wait
    // lets a deferred delete happen, if one were queued.
    QTest::qWait(0);
    QVERIFY(!dialog.isNull());
    QVERIFY(!dialog->isVisible());
    CompareConditions(ReadConditions(*dialog), chosen);
}

void SearchDialogTest::resetThenCancel()
{
    TOrvelDatabase source;
    FillSource(source);
    TOrvelDatabase target;
    FillStaleTarget(target);
    const QList<int> stale = Numbers(target);

    TSearchDialog dialog;
    // Each condition differs from its default, so a reset that forgot one would show.
    SetConditions(dialog, {2, 1, 5, QStringLiteral("x"), QStringLiteral("y")});

    bool openAfterReset = false;
    // Both clicks happen in a single use: Reset must leave the dialog open, and Cancel must then
    // not bring the old conditions back.
    WhenModal([&](QDialog& open) {
        QTest::mouseClick(Child<QPushButton>(open, "ResetButton"), Qt::LeftButton);
        openAfterReset = open.isVisible();
        QTest::mouseClick(Child<QPushButton>(open, "CancelButton"), Qt::LeftButton);
    });
    QVERIFY(!dialog.Execute(target, source));

    QVERIFY(openAfterReset);
    QCOMPARE(Numbers(target), stale);
    CompareConditions(ReadConditions(dialog), Conditions{});
}

void SearchDialogTest::storedPosition()
{
    QWidget mainWindow;
    // Centred over this window, a 376 by 264 dialog would land near (262, 218), far from both
    // positions expected below.
    mainWindow.setGeometry(200, 150, 500, 400);
    mainWindow.show();
    TOrvelDatabase source;
    TOrvelDatabase target;

    // Shown where it was stored, never centred over the main window.
    const auto shownAt = [&](TSearchDialog& dialog) {
        // Stays at (-1, -1) if the callback never runs, and no check below expects that value.
        QPoint at(-1, -1);
        WhenModal([&at](QDialog& open) { at = open.pos(); });
        dialog.Execute(target, source);
        return at;
    };

    {
        TSearchDialog first(&mainWindow);
        // With no settings file the position is the origin, already set once the constructor is
        // done.
        QCOMPARE(first.pos(), QPoint(0, 0));
        QCOMPARE(shownAt(first), QPoint(0, 0));
        // The dialog is destroyed right after this move without FormDestroy, so the new position
        // must not reach the file.
        first.move(123, 77);
    }
    // Only FormDestroy writes.
    QVERIFY(!QFile::exists(QString::fromStdString(IniFileName())));

    {
        TSearchDialog first(&mainWindow);
        first.move(123, 77);
        first.FormDestroy();
    }
    const TIniFile ini(IniFileName());
    // The default of -1 tells a missing key from a stored position.
    QCOMPARE(ini.ReadInteger("SearchDialog", "Left", -1), 123);
    QCOMPARE(ini.ReadInteger("SearchDialog", "Top", -1), 77);

    TSearchDialog second(&mainWindow);
    QCOMPARE(second.pos(), QPoint(123, 77));
    QCOMPARE(shownAt(second), QPoint(123, 77));
    // Shown a second time to check that closing and reopening does not shift it.
    QCOMPARE(shownAt(second), QPoint(123, 77));
}

void SearchDialogTest::formDestroyPassesWriteErrorOn()
{
    // The folder is never created, so the settings file cannot be written. Building the dialog
    // must still work; only FormDestroy is expected to throw.
    SetIniFileName(dir_.filePath(QStringLiteral("missing/orvelplayer.ini")).toStdString());
    TSearchDialog dialog;
    QVERIFY_THROWS_EXCEPTION(TOrvelError, dialog.FormDestroy());
}

// Supplies main with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SearchDialogTest)
#include "search_dialog_test.moc"
