/*
 * Builds the main window's menu bar, its submenus and two context menus in one pass of the
 * constructor, and keeps plain pointers to the items so that the window can connect, check and
 * enable them. Qt's parent objects own everything, so the pointers are good only as long as the
 * window and its menus are. Small helpers give items and separators their object names, by which
 * they can be looked up. The Muse options are filled in last, from a table, into a submenu that
 * must exist by then.
 */
#include "app/forms/player_menus.h"

#include "app/muse_switches.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace orvel {

namespace {

// The menu bar owns the new menu. The name is read as Latin-1, and unlike the caption it is not
// translated, so lookups by name work in any language.
QMenu* AddMenu(QMainWindow& window, const char* name, const QString& caption)
{
    QMenu* menu = window.menuBar()->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// Without a shortcut argument the key sequence is empty and the action gets none. The menu owns
// the action.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

void AddBar(QMenu* menu, const char* name)
{
    // A separator is an action too, so it can carry a name like the items.
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

} // namespace

TPlayerMenus::TPlayerMenus(QMainWindow& window)
{
    // Every menu and item has an access key ("&"), as desktop programs do.
    window.menuBar()->setObjectName(QStringLiteral("OrvelPlayerMainMenu"));
    QMenu* fileMenu = AddMenu(window, "FileMenu", tr("&File"));
    QuitCommand = AddItem(fileMenu, "QuitCommand", tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* dataMenu = AddMenu(window, "DataMenu", tr("&Data"));
    // The access letters in this menu (U, S, R, N, F, T, D, X) all differ. Keep it so when adding
    // an item: with a repeated letter, the key only moves between the items that share it instead
    // of running one.
    UpdateDatabaseCommand = AddItem(dataMenu, "UpdateDatabaseCommand", tr("&Update Orvel database ..."),
                                    QKeySequence(Qt::CTRL | Qt::Key_U));
    AddBar(dataMenu, "Bar1");
    SearchCommand = AddItem(dataMenu, "SearchCommand", tr("&Search ..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    RestoreDatabaseCommand =
        AddItem(dataMenu, "RestoreDatabaseCommand", tr("&Restore database"), QKeySequence(Qt::CTRL | Qt::Key_R));
    // What the last update brought, and all of the shown list at once.
    ShowNewPiecesCommand = AddItem(dataMenu, "ShowNewPiecesCommand", tr("Show &new pieces"));
    FetchShownPiecesCommand = AddItem(dataMenu, "FetchShownPiecesCommand", tr("&Fetch shown pieces ..."),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    StopFetchingCommand =
        AddItem(dataMenu, "StopFetchingCommand", tr("S&top fetching"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X));
    AddBar(dataMenu, "Bar2");
    ForceDownloadCommand = AddItem(dataMenu, "ForceDownloadCommand", tr("Force &download this music again"));
    ForceExtractCommand = AddItem(dataMenu, "ForceExtractCommand", tr("Force e&xtract this music"));

    QMenu* playMenu = AddMenu(window, "PlayMenu", tr("&Play"));
    PlayCommand = AddItem(playMenu, "PlayCommand", tr("&Play ..."), QKeySequence(Qt::CTRL | Qt::Key_M));

    QMenu* optionMenu = AddMenu(window, "OptionMenu", tr("&Option"));
    MusePathCommand = AddItem(optionMenu, "MusePathCommand", tr("Muse &path ..."));
    // Still empty here; CreateMuseOptionsMenu adds the check items at the end of the constructor.
    MuseOptionsMenu = optionMenu->addMenu(tr("Muse &options"));
    MuseOptionsMenu->setObjectName(QStringLiteral("MuseOptionsMenu"));
    // The site the program talks to, chosen in the window.
    SiteCommand = AddItem(optionMenu, "SiteCommand", tr("&Site ..."));
    // The window's language, for the next start: the desktop's, or one of
    // the two the program speaks, each named in its own words.
    LanguageMenu = optionMenu->addMenu(tr("&Language"));
    LanguageMenu->setObjectName(QStringLiteral("LanguageMenu"));
    // The group is exclusive by default, so checking one language clears the mark of the others.
    auto* languages = new QActionGroup(LanguageMenu);
    // The first member is the value stored as the item's data, the second its caption. The
    // language names are not passed through tr, so a user who cannot read the current language
    // still finds their own.
    const std::pair<const char*, QString> choices[] = {
        {"", tr("The &desktop's language")},
        {"en", QStringLiteral("&English")},
        {"ja", QStringLiteral("日本語 (&J)")},
    };
    for (const auto& [code, caption] : choices) {
        QAction* item = LanguageMenu->addAction(caption);
        // The code "en" gives the name Language_en; a code without characters gets the word
        // "desktop" in its place, so the name never ends at the underscore.
        item->setObjectName(QStringLiteral("Language_") + QString::fromLatin1(*code ? code : "desktop"));
        // The start-up code compares this data with the stored language to decide which item is
        // checked, so it must match the setting's spelling.
        item->setData(QString::fromLatin1(code));
        item->setCheckable(true);
        languages->addAction(item);
        LanguageItems.push_back(item);
    }

    QMenu* helpMenu = AddMenu(window, "HelpMenu", tr("&Help"));
    VersionCommand = AddItem(helpMenu, "VersionCommand", tr("&Version ..."));

    // The pop-up items share their handlers with the main menu. Their
    // shortcuts are shown but live only while the pop-up is open, so each
    // shortcut runs its command once.
    OrvelListBoxPopupMenu = new QMenu(&window);
    // Both pop-ups are children of the window but are not put on the menu bar, so they appear only
    // when something opens them.
    OrvelListBoxPopupMenu->setObjectName(QStringLiteral("OrvelListBoxPopupMenu"));
    DownloadAndExtractPopupCommand =
        AddItem(OrvelListBoxPopupMenu, "DownloadAndExtractPopupCommand", tr("Download and &Extract this music"));
    AddBar(OrvelListBoxPopupMenu, "BarPopup1");
    SearchPopupCommand =
        AddItem(OrvelListBoxPopupMenu, "SearchPopupCommand", tr("&Search ..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    RestoreDatabasePopupCommand = AddItem(OrvelListBoxPopupMenu, "RestoreDatabasePopupCommand", tr("&Restore database"),
                                          QKeySequence(Qt::CTRL | Qt::Key_R));
    AddBar(OrvelListBoxPopupMenu, "BarPopup2");
    ForceDownloadPopupCommand =
        AddItem(OrvelListBoxPopupMenu, "ForceDownloadPopupCommand", tr("Force &download this music again"));
    ForceExtractPopupCommand =
        AddItem(OrvelListBoxPopupMenu, "ForceExtractPopupCommand", tr("Force e&xtract this music"));

    FileListBoxPopupMenu = new QMenu(&window);
    FileListBoxPopupMenu->setObjectName(QStringLiteral("FileListBoxPopupMenu"));
    PlayPopupCommand =
        AddItem(FileListBoxPopupMenu, "PlayPopupCommand", tr("&Play ..."), QKeySequence(Qt::CTRL | Qt::Key_M));

    // Reaches only the actions present now, so an item added to a pop-up must be created above
    // this loop. Separators are passed over too, which does no harm.
    for (QMenu* popup : {OrvelListBoxPopupMenu, FileListBoxPopupMenu})
        for (QAction* action : popup->actions())
            action->setShortcutContext(Qt::WidgetShortcut);

    // Needs MuseOptionsMenu, set further up, because the items are added to it.
    CreateMuseOptionsMenu(window);

    // F10 opens the menu bar at its first menu, as Alt and the access keys
    // reach it (the style's own keys).
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    menuKey->setObjectName(QStringLiteral("MenuBarShortcut"));
    // The menu bar is also the connection's context, so the captured pointer is not used after the
    // bar is destroyed.
    QObject::connect(menuKey, &QShortcut::activated, window.menuBar(), [bar = window.menuBar()] {
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().first());
    });
}

// Makes one check item per table row and stores it at the same index. That index is also the
// item's bit in the option value: SetMuseOptions with value 9 (binary 1001) checks items 0 and 3.
// Reordering the table therefore changes what a stored value means. The table may have no more
// rows than MuseOptionItems has places, as the indexing is unchecked.
void TPlayerMenus::CreateMuseOptionsMenu(QMainWindow& window)
{
    for (std::size_t i = 0; i < MuseOptionTable.size(); ++i) {
        // The caption is looked up at run time in the TPlayerMenus translation context; one
        // without an entry there appears as written in the table. The window owns the item, since
        // adding an existing action to a menu does not pass ownership.
        auto* item = new QAction(tr(MuseOptionTable[i].caption), &window);
        item->setObjectName(QStringLiteral("TMuseOption%1").arg(i));
        item->setCheckable(true);
        item->setData(static_cast<int>(i));
        MuseOptionsMenu->addAction(item);
        MuseOptionItems[i] = item;
    }
}

// A pop-up item is an action of its own, so it is listed beside its main menu twin; disabling one
// does not disable the other. A new command that starts a flow belongs here with its twin. Quit,
// both Search items and Stop fetching are left out, so a caller that disables this list during a
// flow leaves them as they are.
QList<QAction*> TPlayerMenus::CommandsIdleOnly() const
{
    return {UpdateDatabaseCommand,
            RestoreDatabaseCommand,
            ShowNewPiecesCommand,
            FetchShownPiecesCommand,
            ForceDownloadCommand,
            ForceExtractCommand,
            PlayCommand,
            MusePathCommand,
            SiteCommand,
            VersionCommand,
            DownloadAndExtractPopupCommand,
            RestoreDatabasePopupCommand,
            ForceDownloadPopupCommand,
            ForceExtractPopupCommand,
            PlayPopupCommand};
}

} // namespace orvel
