#pragma once

#include "catalogue/catalogue_db.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTimer;

namespace orvel {

class TCatalogueListModel;
class TDataDirDialog;
class TDownloadDatabaseDialog;
class TDownloadLzhDialog;
class TFileListBox;
class TOrvelListBox;
class TSearchDialog;
class TSiteDialog;
class TVersionDialog;

// The dialogs the main window uses; they are created after it.
struct TDialogs {
    TDownloadDatabaseDialog* downloadDatabase = nullptr;
    TDownloadLzhDialog* downloadLzh = nullptr;
    TSearchDialog* search = nullptr;
    TVersionDialog* version = nullptr;
    TSiteDialog* site = nullptr;
};

// The main window: the catalogue list above, the piece's folder and the
// selected file's text below, the status line at the bottom.
class TOrvelPlayerForm : public QMainWindow {
    Q_OBJECT
public:
    // Runs FormCreate, which may ask for the data directory; when the user
    // cancels, StartupCancelled() is true and the window must not be shown.
    explicit TOrvelPlayerForm(QWidget* parent = nullptr);
    ~TOrvelPlayerForm() override;

    void AttachDialogs(const TDialogs& dialogs) { dialogs_ = dialogs; }
    bool StartupCancelled() const { return startupCancelled_; }

    // Start-up, settings and shut-down.
    void FormCreate();
    void FormDestroy();
    void LoadSettings();
    void SaveSettings();
    void LoadDatabase();
    void SetMusePath(const QString& path);
    bool SelectMusePath();
    void SetMuseOptions(std::uint32_t value);

    // The catalogue list.
    int GetHeaderWidth(int index) const;
    void SetHeaderWidth(int index, int width);
    std::string SelectedFileName() const;
    void SelectByFileName(const std::string& fileName);
    void RestoreDatabase();
    void SortDatabase(int column);
    void SetRecordStatus(const std::string& fileName, int status);
    // reason: why a step failed, in plain words, shown beside the text.
    void ShowStatus(const QString& text, const QString& reason = {});

    // The data directory pane.
    QString MusicFolderFor(const std::string& fileName) const;
    void ShowFolder(const QString& folder);

    // Work that the update, fetch and play commands start.
    void UpdateDatabase();
    void DownloadMusic(bool force);
    void ExtractMusic();
    void PlayMusic();
    // True while an update, fetch, extraction or play runs. Their commands
    // do nothing meanwhile: events are processed inside a flow, and a flow
    // started there would run nested in the first one.
    bool FlowRunning() const { return flowRunning_; }

    // State (folders end with "/").
    QString ConfigDir;
    QString DatabaseFileName;
    QString DataDir;
    QString LzhDir;
    QString MusDir;
    QString MusePath;
    std::uint32_t MuseOptions = 0;
    TOrvelDatabase MasterDatabase;
    TOrvelDatabase DisplayDatabase;
    int SortColumn = 0;
    bool SortAscending = false;
    std::string SavedFileName;
    // The site: the bases of the listing and of the download-ranking
    // endpoints, each ending in "/".
    std::string CatalogueBaseUrl;
    std::string RankingBaseUrl;

    // Components, named as the user interface names them.
    QSplitter* VerticalPairSplitter = nullptr;
    QSplitter* HorizontalPairSplitter = nullptr;
    TOrvelListBox* OrvelListBox = nullptr;
    TFileListBox* FileListBox = nullptr;
    QPlainTextEdit* TextMemo = nullptr;
    // The status bar's text, and the reason for a failure beside it.
    QLabel* StatusText = nullptr;
    QLabel* StatusReason = nullptr;
    QTimer* StartTimer = nullptr;
    QTimer* ClearStatusTimer = nullptr;
    TDataDirDialog* DataDirDialog = nullptr;
    QFileDialog* MusePathDialog = nullptr;
    QMenu* OrvelListBoxPopupMenu = nullptr;
    QMenu* FileListBoxPopupMenu = nullptr;
    QMenu* MuseOptionsMenu = nullptr;
    QAction* QuitCommand = nullptr;
    QAction* UpdateDatabaseCommand = nullptr;
    QAction* SearchCommand = nullptr;
    QAction* RestoreDatabaseCommand = nullptr;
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
    std::array<QAction*, 10> MuseOptionItems{};

    TCatalogueListModel* ListModel() const { return listModel_; }

    // Where Muse is looked for when no valid path is stored.
    static QString DefaultMusePath();

signals:
    // Every text the status line is given, as it is given, with its reason.
    void statusShown(const QString& text, const QString& reason);

protected:
    // Closing while a flow runs closes the window once the flow has ended.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Marks a flow as running for its whole scope.
    class TFlowScope {
    public:
        explicit TFlowScope(TOrvelPlayerForm& form);
        ~TFlowScope();
        TFlowScope(const TFlowScope&) = delete;
        TFlowScope& operator=(const TFlowScope&) = delete;

    private:
        TOrvelPlayerForm& form_;
    };

    // Extracts the archive of the piece named file into its folder and shows
    // that folder with the piece's row selected.
    void ExtractPiece(const std::string& file);
    void ReloadListRows();
    // Asks whether a catalogue of newCount pieces replaces the current one
    // of currentCount; true for Yes.
    bool ReplaceWithSmallerCatalogue(int newCount, int currentCount);
    // Says once at start that a stored site address is not usable.
    void ReportUnusableSite();
    // Why a flow cannot use the site address url; empty when it can.
    static QString SiteProblem(const std::string& url);
    void CreateComponents();
    void CreateMenus();
    void CreateMuseOptionsMenu();
    void CreateHeaderSections();

    // Event handlers.
    void StartTimerTimer();
    void ClearStatusTimerTimer();
    void OrvelHeaderControlSectionClick(int section);
    void OrvelListBoxClick();
    void OrvelListBoxDblClick();
    void OrvelListBoxKeyPress();
    void FileListBoxChange();
    void FileListBoxDblClick();
    void FileListBoxKeyPress();
    void MuseOptionClick(int tag);
    void QuitCommandClick();
    void UpdateDatabaseCommandClick();
    void SearchCommandClick();
    void RestoreDatabaseCommandClick();
    void ForceDownloadCommandClick();
    void ForceExtractCommandClick();
    void PlayCommandClick();
    void MusePathCommandClick();
    void SiteCommandClick();
    void VersionCommandClick();

    TDialogs dialogs_;
    TCatalogueListModel* listModel_ = nullptr;
    bool startupCancelled_ = false;
    bool flowRunning_ = false;
    bool shown_ = false;
    int loadedVerticalPosition_ = 0;
    int loadedHorizontalPosition_ = 0;
    bool closeAfterFlow_ = false;
};

} // namespace orvel
