/*
 * Sets up a throwaway user profile, builds the main window with its dialogs, and drives them as a
 * user would. A test makes a TTestProfile and writes its files first, since StartWindow reads the
 * environment and settings through the form; ShutDown comes before the TTestWindow is destroyed.
 * Modal dialogs block their caller in a nested event loop, so their answers are queued beforehand
 * on timers that fire inside that loop. The remaining helpers collect texts and menus for
 * comparison.
 */
#include "window_test_support.h"

#include "core_test_support.h"

#include "app/forms/SiteDlg.h"
#include "app/forms/VerDlg.h"
#include "app/forms/catalogue_list.h"
#include "catalogue/forms/SearchDlg.h"
#include "fetch/forms/DlLzhDlg.h"
#include "update/forms/DlDataDlg.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>

#include <fstream>

using namespace orvel;

void WriteBytes(const QString& path, const std::string& bytes)
{
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

std::string ReadBytes(const QString& path)
{
    return ReadFile(path.toStdString());
}

namespace {
// Parent of the waiting answer timers, so that CancelPendingAnswers can find them. It is never
// deleted, which keeps it clear of the order in which statics are destroyed at exit.
QObject& PendingAnswers()
{
    static QObject* owner = new QObject;
    return *owner;
}
} // namespace

void WhenModal(std::function<void(QDialog&)> action)
{
    // Fires on the next turn of the event loop, so WhenModal has to be called just before the
    // exec() that opens the dialog; if another loop turns first, the check below fails.
    QTimer::singleShot(0, qApp, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY2(dialog != nullptr, "no modal dialog is open");
        action(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// text is held by reference until a box comes: it must live until then, or until
// CancelPendingAnswers is called.
void CloseNextMessageBox(QString& text)
{
    AnswerModalWhen([&text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        text = box->text();
        box->button(QMessageBox::Ok)->click();
        return true;
    });
}

void VerifyFixedDialogFrame(const QDialog& dialog, const QString& name, const QString& caption, QSize size)
{
    QCOMPARE(dialog.objectName(), name);
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(dialog.minimumSize(), size);
    QCOMPARE(dialog.maximumSize(), size);
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
}

// Not to be called from inside an answer: the timer running that answer is still a child here and
// would be deleted during its own signal.
void CancelPendingAnswers()
{
    qDeleteAll(PendingAnswers().findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly));
}

void AnswerModalWhen(std::function<bool(QWidget*)> answer)
{
    auto* timer = new QTimer(&PendingAnswers());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped while answer runs, because an answer may turn the event loop itself and would
        // otherwise be called again from within. A refused widget is offered again 10 ms later.
        timer->stop();
        // Deleted later, not at once, since this code runs in the timer's own timeout signal.
        if (answer(modal))
            timer->deleteLater();
        else
            timer->start();
    });
    timer->start();
}

void AnswerModal(std::function<void(QWidget*)> answer)
{
    AnswerModalWhen([answer](QWidget* modal) {
        answer(modal);
        return true;
    });
}

TTestProfile::TTestProfile()
{
    const QString xdg = root.filePath(QStringLiteral("xdg"));
    // Set for the whole process, so a later profile replaces it. A test executable named abc_test
    // gets the folder xdg/abc_test/ under root.
    qputenv("XDG_DATA_HOME", xdg.toUtf8());
    configDir = xdg + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                QLatin1Char('/');
    dataDir = root.filePath(QStringLiteral("data"));
    museExe = root.filePath(QStringLiteral("muse.exe"));
    QDir().mkpath(configDir);
    QDir().mkpath(dataDir);
    WriteBytes(museExe, "stub");
}

// Replaces the whole file. extra lands after the [Muse] section, so keys in it belong to [Muse]
// until it opens a section of its own.
void TTestProfile::WriteSettings(const std::string& extra) const
{
    WriteBytes(Ini(), "[orvelplayer]\nDataDir=" + dataDir.toStdString() +
                          "\n[Muse]\nMusePath=" + museExe.toStdString() + "\n" + extra);
}

// The arguments go in as they are: a double quote in title or number is not escaped and would
// break the line's fields.
std::string CatalogueLine(const std::string& state, const std::string& title, const std::string& genre,
                          const std::string& number, const std::string& file)
{
    return state + ",\xE2\x98\x85,\"" + title + "\"," + genre + ",Anna,2008/01/02,\"  1:23\",\" 4\",\"  12,345\",\"" +
           number + "\"," + file + "\r\n";
}

// Defined here because the header only forward-declares the dialog types, and unique_ptr needs
// them complete to delete them.
TTestWindow::TTestWindow() = default;
TTestWindow::TTestWindow(TTestWindow&&) noexcept = default;
TTestWindow::~TTestWindow()
{
    // The dialogs first: they are the main window's children.
    site.reset();
    version.reset();
    search.reset();
    downloadLzh.reset();
    downloadDatabase.reset();
}

TTestWindow StartWindow()
{
    TTestWindow window;
    window.form = std::make_unique<TOrvelPlayerForm>();
    TOrvelPlayerForm* form = window.form.get();
    form->FormCreate();
    window.downloadDatabase = std::make_unique<TDownloadDatabaseDialog>(form);
    window.downloadLzh = std::make_unique<TDownloadLzhDialog>(form);
    window.search = std::make_unique<TSearchDialog>(form);
    window.version = std::make_unique<TVersionDialog>(form);
    window.site = std::make_unique<TSiteDialog>(form);
    form->AttachDialogs({window.downloadDatabase.get(), window.downloadLzh.get(), window.search.get(),
                         window.version.get(), window.site.get()});
    // After a cancelled start-up the window comes back hidden, with no wait for the start timer.
    // The wait sits in a lambda because QTRY_VERIFY returns without a value on failure, which this
    // function cannot do.
    if (!form->StartupCancelled()) {
        form->show();
        // The catalogue is loaded on the start timer's first tick.
        [&] { QTRY_VERIFY(!Seam(form).StartTimer()->isActive()); }();
    }
    return window;
}

void ShutDown(TTestWindow& window)
{
    window->FormDestroy();
    window.downloadDatabase->FormDestroy();
    window.downloadLzh->FormDestroy();
    window.search->FormDestroy();
    window.site->FormDestroy();
}

bool WaitForIdle(const TOrvelPlayerForm& form, int timeoutMs)
{
    return QTest::qWaitFor([&] { return !Seam(form).Busy(); }, timeoutMs);
}

void StartEveryFlowWhenStatusShown(TTestWindow& window, const QString& text)
{
    TOrvelPlayerForm* form = window.form.get();
    form->activateWindow();
    QApplication::setActiveWindow(form);
    Seam(form).List()->setFocus();
    QObject::connect(form, &TOrvelPlayerForm::statusShown, form, [form, text](const QString& shown) {
        if (shown != text)
            return;
        // Delayed to the next events processed, so the keys arrive after the signal's handlers
        // return. The connection stays, so showing the same text again repeats it all.
        QTimer::singleShot(0, form, [form] {
            QTest::keyClick(Seam(form).List(), Qt::Key_U, Qt::ControlModifier);
            QTest::keyClick(Seam(form).List(), Qt::Key_Return);
            QTest::keyClick(Seam(form).List(), Qt::Key_M, Qt::ControlModifier);
            Seam(form).Menus().ForceExtractCommand->trigger();
            Seam(form).Menus().ForceDownloadCommand->trigger();
            Seam(form).Menus().QuitCommand->trigger();
        });
    });
}

QStringList Files(const TOrvelDatabase& db)
{
    QStringList files;
    for (int i = 0; i < db.Count(); ++i)
        files << QString::fromStdString(std::string(db.GetRecord(i).GetField(File)));
    return files;
}

QStringList Texts(const QSignalSpy& spy)
{
    // The spied signal needs at least one argument, as first() on an empty list is invalid.
    QStringList texts;
    for (const auto& args : spy)
        texts << args.first().toString();
    return texts;
}

QList<QMenu*> AllMenus(const TOrvelPlayerForm& form)
{
    const TPlayerMenus& menus = Seam(form).Menus();
    QList<QMenu*> all{menus.OrvelListBoxPopupMenu, menus.FileListBoxPopupMenu};
    for (QAction* title : form.menuBar()->actions())
        all << title->menu();
    // The list grows while it is walked, so submenus at any depth are reached; an index stays
    // valid when appending reallocates. The contains test keeps a shared submenu from being listed
    // twice.
    for (qsizetype i = 0; i < all.size(); ++i)
        for (QAction* item : all[i]->actions())
            if (item->menu() && !all.contains(item->menu()))
                all << item->menu();
    return all;
}

namespace {

// "&&" stands for a plain ampersand and is stepped over whole: "Cut && &Paste" gives p, "A&&B"
// gives a null character. Lower case makes "&F" and "&f" count as the same key.
QChar AccessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

} // namespace

QStringList AccessKeyProblems(const QString& where, const QList<QAction*>& actions)
{
    QStringList problems;
    QSet<QChar> keys;
    for (const QAction* action : actions) {
        if (action->isSeparator())
            continue;
        // The first item with a key passes and each later one is reported, so three items sharing
        // a key give two problems.
        const QChar key = AccessKey(action->text());
        if (key.isNull())
            problems << QStringLiteral("%1 \"%2\": no access key").arg(where, action->text());
        else if (keys.contains(key))
            problems << QStringLiteral("%1 \"%2\": access key %3 twice").arg(where, action->text(), key);
        keys << key;
    }
    return problems;
}
