#pragma once

#include <QCoreApplication>
#include <QList>

#include <array>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;

namespace orvel {

// The main window's main menu and pop-up menus with their items, named as
// the window's layout names them. This builds them only: the window
// connects each item to its handler and enables them.
struct TPlayerMenus {
    Q_DECLARE_TR_FUNCTIONS(TPlayerMenus)

public:
    // Builds the menus on window's menu bar and the two pop-ups.
    explicit TPlayerMenus(QMainWindow& window);

    QMenu* OrvelListBoxPopupMenu = nullptr;
    QMenu* FileListBoxPopupMenu = nullptr;
    QMenu* MuseOptionsMenu = nullptr;
    QMenu* LanguageMenu = nullptr;
    QAction* QuitCommand = nullptr;
    QAction* UpdateDatabaseCommand = nullptr;
    QAction* SearchCommand = nullptr;
    QAction* RestoreDatabaseCommand = nullptr;
    QAction* ShowNewPiecesCommand = nullptr;
    QAction* FetchShownPiecesCommand = nullptr;
    QAction* StopFetchingCommand = nullptr;
    QAction* ForceDownloadCommand = nullptr;
    QAction* ForceExtractCommand = nullptr;
    QAction* PlayCommand = nullptr;
    QAction* MusePathCommand = nullptr;
    QAction* SiteCommand = nullptr;
    QAction* VersionCommand = nullptr;
    QAction* DownloadAndExtractPopupCommand = nullptr;
    QAction* SearchPopupCommand = nullptr;
    QAction* RestoreDatabasePopupCommand = nullptr;
    QAction* ForceDownloadPopupCommand = nullptr;
    QAction* ForceExtractPopupCommand = nullptr;
    QAction* PlayPopupCommand = nullptr;
    // The ten check items of "Muse options", by option index.
    std::array<QAction*, 10> MuseOptionItems{};
    // The choices of "Language", each with its setting's value as data:
    // empty (the desktop's), "en", "ja".
    std::vector<QAction*> LanguageItems;

    // The ten check items of "Muse options", drawn as such even while
    // unchecked, which do not toggle themselves (the window sets their
    // marks).
    void CreateMuseOptionsMenu(QMainWindow& window);

    // The commands that start a flow, open a dialog or change the list:
    // none of them may run while a flow runs.
    QList<QAction*> CommandsIdleOnly() const;
};

} // namespace orvel
