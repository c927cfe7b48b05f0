/*
 * Checks the version dialog's fixed layout on a fresh instance, then runs its modal call once per
 * table row, closing it in a different way each time. Execute returns only after the dialog has
 * closed, so a callback handed to WhenModal beforehand looks at the open dialog, copies what it
 * sees into locals and performs the closing action. The comparisons follow once Execute is back.
 * The rows share one dialog, created with the main window, against which its position is measured.
 */
#include "app/forms/VerDlg.h"

#include "support/window_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace orvel;

namespace {

// Enter and KeypadEnter are separate because Qt reports the main key as Key_Return and the
// keypad's as Key_Enter.
enum class CloseBy { Enter, KeypadEnter, Escape, OkClick, CloseBox };

} // namespace

// Lets QTest keep CloseBy in a table column and QFETCH take it out; the macro specialises a Qt
// template, so it stands outside any namespace.
Q_DECLARE_METATYPE(CloseBy)

class VersionDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void form();
    void execute_data();
    void execute();

private:
    std::unique_ptr<QWidget> mainWindow_;
    // One dialog for every row, as the main window keeps one: each use must
    // show its own text.
    TVersionDialog* dialog_ = nullptr;
};

void VersionDialogTest::initTestCase()
{
    mainWindow_ = std::make_unique<QWidget>();
    mainWindow_->setGeometry(100, 80, 600, 440);
    mainWindow_->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow_.get()));
    dialog_ = new TVersionDialog(mainWindow_.get());
}

void VersionDialogTest::cleanupTestCase()
{
    // dialog_ needs no delete of its own: it was created with this window as its parent, and
    // dangles from here on.
    mainWindow_.reset();
}

void VersionDialogTest::form()
{
    TVersionDialog dialog;
    VerifyFixedDialogFrame(dialog, "VersionDialog", "OrvelPlayer", QSize(360, 184));

    auto* title = dialog.findChild<QLabel*>(QStringLiteral("TitleLabel"));
    QVERIFY(title != nullptr);
    QCOMPARE(title->pos(), QPoint(24, 24));
    QCOMPARE(title->text(), QStringLiteral("OrvelPlayer"));
    auto* version = dialog.findChild<QLabel*>(QStringLiteral("VersionLabel"));
    QVERIFY(version != nullptr);
    QCOMPARE(version->pos(), QPoint(24, 56));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OkButton"));
    QVERIFY(ok != nullptr);
    QCOMPARE(ok->geometry(), QRect(132, 136, 88, 24));
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    QVERIFY(ok->isDefault());
}

void VersionDialogTest::execute_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CloseBy>("closeBy");

    // Neighbouring rows carry different texts, so a text left over from the row before would fail
    // the comparison.
    QTest::newRow("Enter") << "Version 0.9.3" << CloseBy::Enter;
    QTest::newRow("Esc") << "Tom & Jerry && <b>Co</b>" << CloseBy::Escape;
    QTest::newRow("keypad Enter") << "Version 0.9.3" << CloseBy::KeypadEnter;
    QTest::newRow("Ok") << "&Version 1.0" << CloseBy::OkClick;
    QTest::newRow("close box") << "Version 0.9.3" << CloseBy::CloseBox;
}

void VersionDialogTest::execute()
{
    QFETCH(QString, text);
    QFETCH(CloseBy, closeBy);

    QString shownTitle;
    QString shownText;
    bool shownLiterally = false;
    bool okHasFocus = false;
    QPoint centreOffset;
    bool closedByAction = false;
    WhenModal([&](QDialog& open) {
        auto* title = open.findChild<QLabel*>(QStringLiteral("TitleLabel"));
        auto* version = open.findChild<QLabel*>(QStringLiteral("VersionLabel"));
        auto* ok = open.findChild<QPushButton*>(QStringLiteral("OkButton"));
        QVERIFY(title && version && ok);
        shownTitle = title->text();
        // text() gives back the string as it was set even if the label renders it as markup, so
        // the format is checked separately.
        shownText = version->text();
        // Rendered as it stands: no mnemonic, no markup, nothing cut off.
        shownLiterally = title->textFormat() == Qt::PlainText && version->textFormat() == Qt::PlainText &&
                         version->width() >= version->fontMetrics().horizontalAdvance(text);
        okHasFocus = open.focusWidget() == ok;
        centreOffset = open.frameGeometry().center() - mainWindow_->frameGeometry().center();

        QWidget* focus = open.focusWidget() != nullptr ? open.focusWidget() : &open;
        switch (closeBy) {
        case CloseBy::Enter: QTest::keyClick(focus, Qt::Key_Return); break;
        case CloseBy::KeypadEnter: QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier); break;
        case CloseBy::Escape: QTest::keyClick(focus, Qt::Key_Escape); break;
        case CloseBy::OkClick: QTest::mouseClick(ok, Qt::LeftButton); break;
        case CloseBy::CloseBox: open.close(); break;
        }
        // Read before the callback ends, so a dialog that the action left open counts as a failure
        // even if something closes it later.
        closedByAction = !open.isVisible();
    });
    dialog_->Execute(text);

    QCOMPARE(shownTitle, QStringLiteral("OrvelPlayer"));
    QCOMPARE(shownText, text);
    QVERIFY(shownLiterally);
    QVERIFY(okHasFocus);
    // One pixel of slack, since QRect::center() rounds to whole pixels.
    QVERIFY2(qAbs(centreOffset.x()) <= 1 && qAbs(centreOffset.y()) <= 1, "not centred over the main window");
    QVERIFY(closedByAction);
    // Esc works as the Ok button does.
    if (closeBy != CloseBy::CloseBox)
        QCOMPARE(dialog_->result(), int(QDialog::Accepted));
}

QTEST_MAIN(VersionDialogTest)
#include "version_dialog_test.moc"
