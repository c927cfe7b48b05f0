#pragma once

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "app/flows/job_factory.h"
#include "app/player_settings.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTimer;

namespace orvel {

class TBatchFetchFlow;
class TCatalogueListModel;
class TDownloadDatabaseDialog;
class TDownloadLzhDialog;
class TExtractFlow;
class TFetchFlow;
class TFileListBox;
class TFlowRunner;
class TElidedLabel;
class TJobStatus;
class TOrvelListBox;
class TPlayFlow;
class TSearchDialog;
class TSiteDialog;
class TUpdateFlow;
class TVersionDialog;
struct TPlayerMenus;

// The dialogs the main window uses; they are created after it.
struct TDialogs {
    TDownloadDatabaseDialog* downloadDatabase = nullptr;
    TDownloadLzhDialog* downloadLzh = nullptr;
    TSearchDialog* search = nullptr;
    TVersionDialog* version = nullptr;
    TSiteDialog* site = nullptr;
};

// The main window: the catalogue list above, the piece's folder and the
// selected file's text below, the status line at the bottom. It builds its
// widgets and wires its commands to the flows (app/flows/), which do the
// work, one at a time (TFlowRunner); the catalogue, its sort and filter are
// TCatalogueState, which the list follows. While a flow runs, every command
// that starts one, opens a dialog or changes the list is disabled
// (UpdateCommands).
class TOrvelPlayerForm : public QMainWindow, public TFlowWindow {
    Q_OBJECT
public:
    // Runs FormCreate, which may ask for the data directory; when the user
    // cancels, StartupCancelled() is true and the window must not be shown.
    explicit TOrvelPlayerForm(QWidget* parent = nullptr);
    ~TOrvelPlayerForm() override;

    void AttachDialogs(const TDialogs& dialogs);
    bool StartupCancelled() const { return startupCancelled_; }
    // Shut-down: writes the window's settings.
    void FormDestroy();

    // The list and the pane.
    int SelectedRow() const;
    // The File of the selected row; empty when none is selected.
    std::string SelectedFileName() const;
    // Selects the row of fileName (the first row when there is none), shows
    // it second from the top and shows its folder.
    void SelectByFileName(const std::string& fileName);
    // Sets a piece's mark in both catalogues; its row follows.
    void SetRecordStatus(const std::string& fileName, int status) { state_.SetMark(fileName, status); }
    void SortDatabase(int column);
    QString MusicFolderFor(const std::string& fileName) const { return state_.MusicFolderFor(fileName); }
    // Shows folder in the file pane with its first file selected and read.
    void ShowFolder(const QString& folder);
    // The file selected in the file pane, with its folder; empty when none.
    QString SelectedFile() const;
    const TCatalogueState& Catalogue() const { return state_; }

    // Lets the user pick muse.exe; true when a file was picked or one is at
    // the Muse path.
    bool SelectMusePath();
    QString MusePath() const { return musePath_; }
    std::uint32_t MuseOptions() const { return museOptions_; }
    // Where Muse is looked for when no valid path is stored.
    static QString DefaultMusePath();

    // What the flows ask of the window (TFlowWindow).
    void ShowStatus(const QString& text, const QString& detail = {}) override;
    void ShowUpdateJob(TUpdateJob& job) override;
    void ShowFetchJob(TFetchJob& job) override;
    void ShowBackgroundJob(TJob& job, const QString& text) override;
    void Ask(const QString& name, const QString& question, std::function<void(bool yes)> answer,
             bool yesByDefault = false) override;
    void Tell(const QString& message, std::function<void()> closed) override;
    void ReportError(const QString& message) override;
    void RestoreDatabase() override;
    void ShowPiece(const std::string& file, const QString& folder) override;

signals:
    // Every text the status line is given, as it is given, with its detail.
    void statusShown(const QString& text, const QString& detail);

protected:
    // Closing while a flow runs closes the window once the flow has ended.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TPlayerFormSeam;

    // Building and wiring.
    void CreateComponents();
    void CreateFlows();
    void ConnectCommands();
    void CreateHeaderSections();
    // Enables the commands that start a flow, open a dialog or change the
    // list when no flow runs, and disables them while one does.
    void UpdateCommands();
    // The piece a flow acts on is the user's choice, even where the filter
    // selected it.
    void TakeChoice();

    // Start-up, settings and shut-down (player_startup.cpp).
    void FormCreate();
    // Applies the window's settings; returns the data directory as stored.
    QString LoadSettings();
    void SaveSettings();
    void LoadDatabase();
    // Says once, at start, which stored settings are not used, and why.
    void ReportUnusableSettings();
    void SetMusePath(const QString& path);
    void SetMuseOptions(std::uint32_t value);
    int GetHeaderWidth(int index) const;
    void SetHeaderWidth(int index, int width);

    void ReloadListRows();

    // Event handlers, each forwarding to one operation.
    void StartTimerTimer();
    void ClearStatusTimerTimer();
    void OrvelHeaderControlSectionClick(int section);
    void OrvelListBoxClick();
    void OrvelListBoxDblClick();
    void OrvelListBoxKeyPress();
    void FileListBoxChange();
    void FileListBoxDblClick();
    void FileListBoxKeyPress();
    void FilterEditChange();
    void MuseOptionClick(int tag);
    void QuitCommandClick();
    void UpdateDatabaseCommandClick();
    void SearchCommandClick();
    void RestoreDatabaseCommandClick();
    void ForceDownloadCommandClick();
    void ForceExtractCommandClick();
    void PlayCommandClick();
    void MusePathCommandClick();
    void ShowNewPiecesCommandClick();
    void FetchShownPiecesCommandClick();
    void SiteCommandClick();
    void VersionCommandClick();

    // The flows.
    void UpdateDatabase();
    // After an update against the demo site that gave no answer: leads the
    // user to Option > Site ....
    void OfferSiteSettings();
    void DownloadMusic(bool force);
    void ExtractMusic();
    void PlayMusic();
    // The pieces the last update added, as the list.
    void ShowNewPieces();
    // Every shown piece not on disk yet, in the background.
    void FetchShownPieces();
    // A command that would update or fetch while a batch runs says why it
    // must wait; true when it must.
    bool RefusedForTheBatch();
    // Lists the last batch's failures with their reasons.
    void ShowBatchFailures();

    TCatalogueState state_;
    TDialogs dialogs_;
    std::unique_ptr<TPlayerMenus> menus_;
    TJobFactory jobs_;
    TFlowRunner* runner_ = nullptr;
    TExtractFlow* extractFlow_ = nullptr;
    TFetchFlow* fetchFlow_ = nullptr;
    TUpdateFlow* updateFlow_ = nullptr;
    TPlayFlow* playFlow_ = nullptr;
    TBatchFetchFlow* batchFlow_ = nullptr;

    // Settings.
    QString musePath_;
    std::uint32_t museOptions_ = 0;
    // "SelectedFileName" as read, selected once the catalogue is loaded.
    std::string SavedFileName;
    // The site: the bases of the listing and of the download-ranking
    // endpoints, each ending in "/".
    std::string catalogueBaseUrl_;
    std::string rankingBaseUrl_;
    // The sort the last run ended with, applied once the catalogue is loaded.
    int savedSortColumn_ = 0;
    int savedSortOrder_ = 0;
    // The settings as read: what the run does not change is not written.
    TPlayerSettings settingsRead_;
    // Stored settings that are not used, in the user's words.
    QStringList settingsProblems_;

    // Components, named as the user interface names them.
    QSplitter* VerticalPairSplitter = nullptr;
    QSplitter* HorizontalPairSplitter = nullptr;
    TOrvelListBox* OrvelListBox = nullptr;
    TFileListBox* FileListBox = nullptr;
    QPlainTextEdit* TextMemo = nullptr;
    QLineEdit* FilterEdit = nullptr;
    QLabel* StatusText = nullptr;
    TElidedLabel* StatusDetail = nullptr;
    TJobStatus* JobStatus = nullptr;
    QTimer* StartTimer = nullptr;
    QTimer* ClearStatusTimer = nullptr;
    TCatalogueListModel* listModel_ = nullptr;
    // What the file pane shows of a file; a test may make it fail.
    std::function<std::string(const std::string& path)> paneText_;

    // The last failure the status line told: its text and why.
    std::pair<QString, QString> lastFailure_;
    bool startupCancelled_ = false;
    // The user closed the window while a flow ran (and agreed to stop a
    // batch): it closes once every flow has ended.
    bool closeRequested_ = false;
    // The question whether to stop the batch is open.
    bool stopBatchAsked_ = false;
    bool shown_ = false;
    int loadedVerticalPosition_ = 0;
    int loadedHorizontalPosition_ = 0;
};

// The window's inside as the tests and the benchmarks reach it; the program
// itself never uses it.
class TPlayerFormSeam {
public:
    explicit TPlayerFormSeam(TOrvelPlayerForm& form) : form_(form) {}

    TCatalogueState& State() const { return form_.state_; }
    TOrvelListBox* List() const { return form_.OrvelListBox; }
    TFileListBox* Files() const { return form_.FileListBox; }
    QPlainTextEdit* Memo() const { return form_.TextMemo; }
    QLineEdit* Filter() const { return form_.FilterEdit; }
    TCatalogueListModel* ListModel() const { return form_.listModel_; }
    QTimer* StartTimer() const { return form_.StartTimer; }
    QTimer* ClearStatusTimer() const { return form_.ClearStatusTimer; }
    TJobStatus* JobStatus() const { return form_.JobStatus; }
    const TPlayerMenus& Menus() const { return *form_.menus_; }
    const TFlowRunner& Runner() const { return *form_.runner_; }
    bool Busy() const;
    int SortColumn() const { return form_.state_.SortColumn(); }
    bool SortAscending() const { return form_.state_.SortAscending(); }
    const std::string& CatalogueBaseUrl() const { return form_.catalogueBaseUrl_; }
    const std::string& RankingBaseUrl() const { return form_.rankingBaseUrl_; }
    // Points the flows at a site, as Option > Site ... does, without saving it.
    void SetSite(const std::string& catalogueBaseUrl, const std::string& rankingBaseUrl) const
    {
        form_.catalogueBaseUrl_ = catalogueBaseUrl;
        form_.rankingBaseUrl_ = rankingBaseUrl;
    }
    // The start-up work of the first tick, at once.
    void LoadDatabase() const { form_.LoadDatabase(); }
    // Reads the pane's texts with reader instead.
    void SetPaneText(std::function<std::string(const std::string& path)> reader) const
    {
        form_.paneText_ = std::move(reader);
    }

private:
    TOrvelPlayerForm& form_;
};

} // namespace orvel
