/*
 * Builds the menu bar and the two pop-up menus of the main window and keeps a pointer to each item
 * that the window needs later. Small helpers create and name the entries, and the constructor
 * calls them in display order. Two steps depend on earlier ones: the pop-ups' shortcuts are
 * narrowed once their items exist, and the option items are added once their submenu does. Qt's
 * parents own the menus and actions, so the pointers are valid only as long as the window's menus
 * are.
 */
#include "app/forms/player_menus.h"

#include "app/muse_switches.h"
#include "base/utf8_text.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace orvel {

namespace {

// The menu bar owns the new menu. Captions and names are read as Latin-1, so UTF-8 text beyond
// ASCII would come out garbled here.
QMenu* AddMenu(QMainWindow& window, const char* name, const char* caption)
{
    QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// The menu owns the action it returns. Without a shortcut argument the key sequence is empty and
// none is set.
QAction* AddItem(QMenu* menu, const char* name, const char* caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

void AddBar(QMenu* menu, const char* name)
{
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

} // namespace

TPlayerMenus::TPlayerMenus(QMainWindow& window)
{
    window.menuBar()->setObjectName(QStringLiteral("OrvelPlayerMainMenu"));
    QMenu* fileMenu = AddMenu(window, "FileMenu", "File");
    QuitCommand = AddItem(fileMenu, "QuitCommand", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* dataMenu = AddMenu(window, "DataMenu", "Data");
    UpdateDatabaseCommand =
        AddItem(dataMenu, "UpdateDatabaseCommand", "Update Orvel database ...", QKeySequence(Qt::CTRL | Qt::Key_U));
    AddBar(dataMenu, "Bar1");
    SearchCommand = AddItem(dataMenu, "SearchCommand", "Search ...", QKeySequence(Qt::CTRL | Qt::Key_S));
    RestoreDatabaseCommand =
        AddItem(dataMenu, "RestoreDatabaseCommand", "Restore database", QKeySequence(Qt::CTRL | Qt::Key_R));
    // What the last update brought, and all of the shown list at once.
    ShowNewPiecesCommand = AddItem(dataMenu, "ShowNewPiecesCommand", "Show new pieces");
    FetchShownPiecesCommand = AddItem(dataMenu, "FetchShownPiecesCommand", "Fetch shown pieces ...",
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    AddBar(dataMenu, "Bar2");
    ForceDownloadCommand = AddItem(dataMenu, "ForceDownloadCommand", "Force download this music again");
    ForceExtractCommand = AddItem(dataMenu, "ForceExtractCommand", "Force extract this music");

    QMenu* playMenu = AddMenu(window, "PlayMenu", "Play");
    PlayCommand = AddItem(playMenu, "PlayCommand", "Play ...", QKeySequence(Qt::CTRL | Qt::Key_M));

    QMenu* optionMenu = AddMenu(window, "OptionMenu", "Option");
    MusePathCommand = AddItem(optionMenu, "MusePathCommand", "Muse path ...");
    // This submenu stays empty until CreateMuseOptionsMenu fills it at the end of the constructor.
    MuseOptionsMenu = optionMenu->addMenu(QStringLiteral("Muse options"));
    MuseOptionsMenu->setObjectName(QStringLiteral("MuseOptionsMenu"));
    // The site the program talks to, chosen in the window.
    SiteCommand = AddItem(optionMenu, "SiteCommand", "Site ...");

    QMenu* helpMenu = AddMenu(window, "HelpMenu", "Help");
    VersionCommand = AddItem(helpMenu, "VersionCommand", "Version ...");

    // The pop-up items share their handlers with the main menu. Their
    // shortcuts are shown but live only while the pop-up is open, so each
    // shortcut runs its command once.
    OrvelListBoxPopupMenu = new QMenu(&window);
    // Having the window as parent gets the pop-up deleted with it, without adding it to the menu
    // bar.
    OrvelListBoxPopupMenu->setObjectName(QStringLiteral("OrvelListBoxPopupMenu"));
    // This command has no counterpart in the main menu, unlike the other items of this pop-up.
    DownloadAndExtractPopupCommand =
        AddItem(OrvelListBoxPopupMenu, "DownloadAndExtractPopupCommand", "Download and Extract this music");
    AddBar(OrvelListBoxPopupMenu, "BarPopup1");
    SearchPopupCommand =
        AddItem(OrvelListBoxPopupMenu, "SearchPopupCommand", "Search ...", QKeySequence(Qt::CTRL | Qt::Key_S));
    RestoreDatabasePopupCommand = AddItem(OrvelListBoxPopupMenu, "RestoreDatabasePopupCommand", "Restore database",
                                          QKeySequence(Qt::CTRL | Qt::Key_R));
    AddBar(OrvelListBoxPopupMenu, "BarPopup2");
    ForceDownloadPopupCommand =
        AddItem(OrvelListBoxPopupMenu, "ForceDownloadPopupCommand", "Force download this music again");
    ForceExtractPopupCommand = AddItem(OrvelListBoxPopupMenu, "ForceExtractPopupCommand", "Force extract this music");

    FileListBoxPopupMenu = new QMenu(&window);
    FileListBoxPopupMenu->setObjectName(QStringLiteral("FileListBoxPopupMenu"));
    PlayPopupCommand =
        AddItem(FileListBoxPopupMenu, "PlayPopupCommand", "Play ...", QKeySequence(Qt::CTRL | Qt::Key_M));

    // Runs after both pop-ups are filled, since it reaches only the actions present now; an item
    // added later would keep Qt's window-wide default. Ctrl+S, Ctrl+R and Ctrl+M each belong to a
    // main menu item and to a pop-up item, so the pop-up's copy has to be the narrow one.
    for (QMenu* popup : {OrvelListBoxPopupMenu, FileListBoxPopupMenu})
        for (QAction* action : popup->actions())
            action->setShortcutContext(Qt::WidgetShortcut);

    CreateMuseOptionsMenu(window);
}

void TPlayerMenus::CreateMuseOptionsMenu(QMainWindow& window)
{
    // The table needs exactly ten entries. More would write past the end of MuseOptionItems, which
    // is indexed unchecked; fewer would leave null pointers that SetMuseOptions dereferences.
    for (std::size_t i = 0; i < MuseOptionTable.size(); ++i) {
        // The window owns the item, because adding an existing action to a menu does not hand it
        // over.
        auto* item = new QAction(FromUtf8(MuseOptionTable[i].caption), &window);
        item->setObjectName(QStringLiteral("TMuseOption%1").arg(i));
        item->setCheckable(true);
        item->setData(static_cast<int>(i));
        MuseOptionsMenu->addAction(item);
        // The position is also the bit number in the option value: SetMuseOptions checks item i
        // from bit i, so a value of 5 marks items 0 and 2.
        MuseOptionItems[i] = item;
    }
}

// Quit, both Search items and the Muse option items are left out, so disabling this list leaves
// them usable. A command found in both the main menu and a pop-up needs both its actions here, as
// each is enabled on its own.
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
