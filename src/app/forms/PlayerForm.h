#pragma once

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "app/flows/job_factory.h"
#include "app/status_texts.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class QSplitter;
class QTimer;

namespace orvel {

class TBatchFetchFlow;
class TCatalogueView;
class TDownloadDatabaseDialog;
class TDownloadLzhDialog;
class TExtractFlow;
class TFetchFlow;
class TFlowRunner;
class TPiecePane;
class TPlayFlow;
class TQuitGuard;
class TPlayerStartup;
class TSearchDialog;
class TSiteDialog;
class TStatusLine;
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

// The main window. It only wires: the catalogue list (TCatalogueView), the
// piece's folder and text (TPiecePane) and the status line (TStatusLine)
// are rooms of their own, the catalogue is TCatalogueState, the work is
// the flows' (app/flows/), one at a time (TFlowRunner), and the start-up
// and the settings are TPlayerStartup's. While a flow runs, every command
// that starts one, opens a dialog or changes the list is disabled
// (UpdateCommands); the window shows the flows' jobs (Track).
class TOrvelPlayerForm : public QMainWindow, public TFlowWindow {
    Q_OBJECT
public:
    explicit TOrvelPlayerForm(QWidget* parent = nullptr);
    ~TOrvelPlayerForm() override;

    // The start-up before the window is shown, which may ask for the data
    // directory: false when the user cancelled, and the window must not be
    // shown (StartupCancelled()).
    bool FormCreate();
    void AttachDialogs(const TDialogs& dialogs);
    bool StartupCancelled() const { return startupCancelled_; }
    // Shut-down: writes the window's settings.
    void FormDestroy();

    // The list and the pane.
    std::string SelectedFileName() const;
    void SelectByFileName(const std::string& fileName);
    void SetRecordStatus(const std::string& fileName, int status) { state_.SetMark(fileName, status); }
    void SortDatabase(int column);
    QString MusicFolderFor(const std::string& fileName) const { return state_.MusicFolderFor(fileName); }
    void ShowFolder(const QString& folder);
    // The file selected in the file pane, with its folder; empty when none.
    QString SelectedFile() const;
    const TCatalogueState& Catalogue() const { return state_; }
    void ShowStatus(const QString& text) { ShowStatus(Told(text)); }

    // Lets the user pick muse.exe; true when a file was picked or one is at
    // the Muse path.
    bool SelectMusePath();
    QString MusePath() const { return musePath_; }
    std::uint32_t MuseOptions() const { return museOptions_; }
    // Where Muse is looked for when no valid path is stored.
    static QString DefaultMusePath();

    // What the flows ask of the window (TFlowWindow).
    void ShowStatus(const TStatus& status) override;
    void Track(TJob& job, TJobView view, const QString& text = {}) override;
    std::function<void()> Ask(const QString& name, const QString& question, std::function<void(bool yes)> answer,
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

private:
    friend class TPlayerFormSeam;
    friend class TPlayerStartup;

    void CreateComponents();
    void CreateFlows();
    void ConnectCommands();
    // Enables the commands that start a flow, open a dialog or change the
    // list when no flow runs, and disables them while one does.
    void UpdateCommands();

    void SetMusePath(const QString& path);
    void SetMuseOptions(std::uint32_t value);

    // The deferred start-up work: the catalogue loaded, the list filled and
    // sorted as the last run left it, the stored row selected.
    void LoadDatabase();

    // Event handlers, each forwarding to one operation.
    void StartTimerTimer();
    void OrvelHeaderControlSectionClick(int section);
    void OrvelListBoxClick();
    void OrvelListBoxDblClick();
    void FileListBoxDblClick();
    void StatusLineClick(TStatusClick what);
    void MuseOptionClick(int tag);
    void LanguageClick(const QString& language);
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
    void DownloadMusic(bool force);
    void ExtractMusic();
    void PlayMusic();
    void ShowNewPieces();
    // Every shown piece not on disk yet, in the background.
    void FetchShownPieces();
    // A command that would update, fetch or extract while a batch runs says
    // why it must wait; true when it must.
    bool RefusedForTheBatch();

    TCatalogueState state_;
    TDialogs dialogs_;
    std::unique_ptr<TPlayerMenus> menus_;
    std::unique_ptr<TPlayerStartup> startup_;
    TJobFactory jobs_;
    TFlowRunner* runner_ = nullptr;
    TExtractFlow* extractFlow_ = nullptr;
    TFetchFlow* fetchFlow_ = nullptr;
    TUpdateFlow* updateFlow_ = nullptr;
    TPlayFlow* playFlow_ = nullptr;
    TBatchFetchFlow* batchFlow_ = nullptr;
    TQuitGuard* quitGuard_ = nullptr;

    // The rooms.
    TCatalogueView* catalogueView_ = nullptr;
    TPiecePane* piecePane_ = nullptr;
    TStatusLine* statusLine_ = nullptr;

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

    // Components, named as the user interface names them.
    QSplitter* VerticalPairSplitter = nullptr;
    QSplitter* HorizontalPairSplitter = nullptr;
    QTimer* StartTimer = nullptr;

    bool startupCancelled_ = false;
    bool shown_ = false;
};

} // namespace orvel
