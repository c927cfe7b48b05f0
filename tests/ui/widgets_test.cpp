/*
 * Checks who gets Ctrl+Z when a line edit has the focus and its window has an action with the same
 * shortcut. The same steps run once per data row, with and without LetWindowShortcutsWin(), and
 * compare the action's trigger count and the edit's text.
 */
#include "ui/widgets.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace orvel;

class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void windowShortcutsWinOverAnEdit_data();
    void windowShortcutsWinOverAnEdit();
};

void WidgetsTest::windowShortcutsWinOverAnEdit_data()
{
    QTest::addColumn<bool>("windowFirst");
    QTest::addColumn<int>("triggered");
    QTest::addColumn<QString>("text");
    // Ctrl+Z is a line edit's own on every platform (undo), as Ctrl+U is on X11.
    QTest::newRow("the edit's own") << false << 0 << "";
    // Here the action fires once and "abc" stays; in the row above, the edit undoes its typing and
    // the action stays silent.
    QTest::newRow("the window's first") << true << 1 << "abc";
}

void WidgetsTest::windowShortcutsWinOverAnEdit()
{
    QFETCH(bool, windowFirst);
    QFETCH(int, triggered);
    QFETCH(QString, text);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    auto* action = new QAction(QStringLiteral("Command"), &window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    window.addAction(action);
    if (windowFirst)
        LetWindowShortcutsWin(edit, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Shortcuts and focus depend on the active window, so this comes before any key is sent.
    window.activateWindow();
    edit->setFocus();
    QSignalSpy spy(action, &QAction::triggered);

    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(spy.count(), triggered);
    QCOMPARE(edit->text(), text);
    // Other keys stay the edit's.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // With the text undone, both sides are empty; otherwise Ctrl+A must have selected "abc".
    QCOMPARE(edit->selectedText(), text);
}

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
