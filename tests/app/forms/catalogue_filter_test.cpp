// Finding pieces as the user types, in the real window.

#include "app/forms/PlayerForm.h"
#include "app/forms/catalogue_list.h"
#include "app/forms/file_list_box.h"
#include "base/ini_file.h"
#include "support/window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QDialog>
#include <QSignalSpy>
#include <QtTest>

using namespace orvel;

namespace {

// Five pieces in catalogue order, with Japanese and full-width titles.
std::string FivePieces()
{
    return CatalogueLine("", "Delta", "Game", "   5", "d.lzh") + CatalogueLine("", "alpha", "Folk", "   4", "a.lzh") +
           CatalogueLine("", "ガンダム OP", "Anime", "   3", "c.lzh") +
           CatalogueLine("", "Bravo", "Anime", "   2", "b.lzh") +
           CatalogueLine("", "Echo ＯＰ", "Folk", "   1", "e.lzh");
}

TTestWindow StartWith(TTestProfile& p, const std::string& settings = "[PlayerForm]\nSelectedFileName=b.lzh\n")
{
    p.WriteSettings(settings);
    p.WriteCatalogue(FivePieces());
    auto window = StartWindow();
    window->activateWindow();
    QApplication::setActiveWindow(window.form.get());
    return window;
}

QStringList Shown(const TTestWindow& window)
{
    return Files(window->Catalogue().DisplayDatabase());
}

// Text as an input method commits it, as Japanese is typed.
void Commit(QWidget* field, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

void ClickHeader(const TTestWindow& window, int section)
{
    QHeaderView* header = Seam(window).List()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
}

} // namespace

class CatalogueFilterTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CancelPendingAnswers(); }
    void typingFindsAndClearingRestoresTheChoice();
    void sortAndMarksWorkOnTheRowsFound();
    void keysLeadFromTheFieldToTheRows();
    void restoreShowsEverythingInItsOwnOrder();
    void sortIsRememberedAcrossRestarts();
};

void CatalogueFilterTest::typingFindsAndClearingRestoresTheChoice()
{
    TTestProfile p;
    auto window = StartWith(p);
    QLineEdit* filter = Seam(window).Filter();
    QCOMPARE(window->SelectedFileName(), std::string("b.lzh"));

    QTest::keyClick(Seam(window).List(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(filter->hasFocus());
    QTest::keyClicks(filter, "op");
    QCOMPARE(Shown(window), QStringList({"c.lzh", "e.lzh"}));
    QCOMPARE(Seam(window).ListModel()->rowCount(), 2);
    // The chosen piece is not among them: the first row found is selected
    // and shown.
    QCOMPARE(window->SelectedFileName(), std::string("c.lzh"));
    QCOMPARE(Seam(window).Files()->Directory(), window->MusicFolderFor("c.lzh"));

    // Cleared, the piece the user had chosen is selected again.
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClick(filter, Qt::Key_Backspace);
    QCOMPARE(Shown(window).size(), 5);
    QCOMPARE(window->SelectedFileName(), std::string("b.lzh"));

    // Half-width kana find the full-width title; a row chosen in the rows
    // found stays chosen when Esc clears the field.
    Commit(filter, QString::fromUtf8("ｶﾞﾝﾀﾞﾑ"));
    QCOMPARE(Shown(window), QStringList({"c.lzh"}));
    const QModelIndex row = Seam(window).ListModel()->index(0, 2);
    QTest::mouseClick(Seam(window).List()->viewport(), Qt::LeftButton, {},
                      Seam(window).List()->visualRect(row).center());
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Escape);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(Shown(window).size(), 5);
    QCOMPARE(window->SelectedFileName(), std::string("c.lzh"));

    // Nothing found: no row, and no files in the pane.
    QTest::keyClicks(filter, "zz");
    QCOMPARE(Shown(window), QStringList());
    QCOMPARE(window->SelectedFileName(), std::string());
    QCOMPARE(Seam(window).Files()->count(), 0);
    QCOMPARE(Seam(window).Files()->Directory(), QString());
    QTest::keyClick(filter, Qt::Key_Escape);
    QCOMPARE(window->SelectedFileName(), std::string("c.lzh"));
}

void CatalogueFilterTest::sortAndMarksWorkOnTheRowsFound()
{
    TTestProfile p;
    auto window = StartWith(p);
    QLineEdit* filter = Seam(window).Filter();
    // Every piece is by Anna, and every file ends in ".lzh": "o" is in a
    // title or a genre only.
    ClickHeader(window, 2); // Title, ascending; byte order puts capitals first
    QTest::keyClicks(filter, "o");
    QCOMPARE(Shown(window), QStringList({"b.lzh", "e.lzh", "a.lzh", "c.lzh"}));
    ClickHeader(window, 2); // descending, the rows found only
    QCOMPARE(Shown(window), QStringList({"c.lzh", "a.lzh", "e.lzh", "b.lzh"}));
    // A filter typed on a sorted list keeps the sort.
    filter->clear();
    QTest::keyClicks(filter, "e");
    QCOMPARE(Shown(window), QStringList({"c.lzh", "e.lzh", "d.lzh", "b.lzh"}));

    // A mark set while the filter holds shows in its row, and in the full
    // catalogue.
    window->SetRecordStatus("e.lzh", StateDownloaded);
    QCOMPARE(Seam(window).ListModel()->index(1, 0).data().toString(), QString("+"));
    ClickHeader(window, 0); // by mark
    ClickHeader(window, 0); // descending: marked first
    QCOMPARE(Shown(window).first(), QString("e.lzh"));
    filter->clear();
    QCOMPARE(Shown(window).first(), QString("e.lzh"));
    QCOMPARE(Shown(window).size(), 5);
    const TOrvelDatabase& master = window->Catalogue().MasterDatabase();
    QCOMPARE(master.GetRecord(master.Find(File, "e.lzh")).GetField(State), std::string_view("+"));
}

void CatalogueFilterTest::keysLeadFromTheFieldToTheRows()
{
    TTestProfile p;
    auto window = StartWith(p);
    QLineEdit* filter = Seam(window).Filter();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return}) {
        filter->setFocus();
        QTest::keyClicks(filter, "o");
        QTest::keyClick(filter, key);
        QVERIFY(Seam(window).List()->hasFocus());
        filter->clear();
    }
    // Ctrl+F selects what was typed, so typing replaces it.
    QTest::keyClicks(filter, "delta");
    Seam(window).List()->setFocus();
    QTest::keyClick(Seam(window).List(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(filter, "echo");
    QCOMPARE(filter->text(), QString("echo"));
    QCOMPARE(Shown(window), QStringList({"e.lzh"}));

    // The window's shortcuts work from the field, Ctrl+U too, which a line
    // edit on X11 would take to delete what was typed.
    QSignalSpy update(Seam(window).Menus().UpdateDatabaseCommand, &QAction::triggered);
    AnswerModal([&](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    QTest::keyClick(filter, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(update.count(), 1);
    QCOMPARE(filter->text(), QString("echo"));
}

void CatalogueFilterTest::restoreShowsEverythingInItsOwnOrder()
{
    TTestProfile p;
    auto window = StartWith(p);
    ClickHeader(window, 2);
    QTest::keyClicks(Seam(window).Filter(), "o");
    Seam(window).Menus().RestoreDatabaseCommand->trigger();
    QCOMPARE(Seam(window).Filter()->text(), QString());
    QCOMPARE(Shown(window), QStringList({"d.lzh", "a.lzh", "c.lzh", "b.lzh", "e.lzh"}));
    // Typing after a restore keeps the catalogue's own order.
    QTest::keyClicks(Seam(window).Filter(), "o");
    QCOMPARE(Shown(window), QStringList({"a.lzh", "c.lzh", "b.lzh", "e.lzh"}));
}

void CatalogueFilterTest::sortIsRememberedAcrossRestarts()
{
    TTestProfile p;
    {
        auto window = StartWith(p);
        ClickHeader(window, 2);
        ClickHeader(window, 2);
        window->FormDestroy();
        const TIniFile ini(p.Ini().toStdString());
        QCOMPARE(ini.ReadInteger("PlayerForm", "SortColumn", -1), 2);
        QCOMPARE(ini.ReadInteger("PlayerForm", "SortOrder", -1), 2);
    }
    auto window = StartWindow();
    QCOMPARE(Shown(window), QStringList({"c.lzh", "a.lzh", "e.lzh", "d.lzh", "b.lzh"}));
    QCOMPARE(Seam(window).SortColumn(), 2);
    QVERIFY(!Seam(window).SortAscending());
    QCOMPARE(window->SelectedFileName(), std::string("b.lzh"));
    // A restore leaves the catalogue's own order, and that is remembered.
    Seam(window).Menus().RestoreDatabaseCommand->trigger();
    window->FormDestroy();
    QCOMPARE(TIniFile(p.Ini().toStdString()).ReadInteger("PlayerForm", "SortOrder", -1), 0);
}

QTEST_MAIN(CatalogueFilterTest)
#include "catalogue_filter_test.moc"
