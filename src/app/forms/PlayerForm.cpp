/*
 * Builds the main window and turns what the user does in it into runs of flows. The constructor
 * makes the widgets, menus and flows and connects them; FormCreate then starts a timer whose
 * timeout loads the catalogue. A command that starts a flow first checks whether it may, then
 * hands the flow to runner_ with a function that starts it, and the flow answers through the
 * TFlowWindow methods, such as ShowStatus, Track and Ask. The list and the flows share state_,
 * which holds the catalogue, and busyChanged from runner_ brings the enabled commands up to date.
 * Closing goes through quitGuard_, which may put it off.
 */
#include "app/forms/PlayerForm.h"

#include "app/flows/batch_fetch.h"
#include "app/flows/extract_flow.h"
#include "app/flows/fetch_flow.h"
#include "app/flows/flow.h"
#include "app/flows/play_flow.h"
#include "app/flows/quit_guard.h"
#include "app/flows/update_flow.h"
#include "app/forms/SiteDlg.h"
#include "app/forms/VerDlg.h"
#include "app/forms/catalogue_list.h"
#include "app/forms/catalogue_view.h"
#include "app/forms/piece_pane.h"
#include "app/forms/player_boxes.h"
#include "app/forms/player_menus.h"
#include "app/forms/player_startup.h"
#include "app/forms/status_line.h"
#include "base/utf8_text.h"
#include "base/version.h"
#include "catalogue/forms/SearchDlg.h"
#include "catalogue/site_urls.h"
#include "fetch/fetch_job.h"
#include "fetch/forms/DlLzhDlg.h"
#include "ui/error_report.h"
#include "ui/widgets.h"
#include "update/forms/DlDataDlg.h"
#include "update/update_job.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

namespace orvel {

// The order matters: the popup menus need the view and the pane, ConnectCommands needs the menus,
// widgets and flows, and UpdateCommands asks runner_. The last call sets the first enabled state,
// as busyChanged tells of later changes.
TOrvelPlayerForm::TOrvelPlayerForm(QWidget* parent) : QMainWindow(parent)
{
    CreateComponents();
    menus_ = std::make_unique<TPlayerMenus>(*this);
    catalogueView_->SetPopupMenu(menus_->OrvelListBoxPopupMenu);
    piecePane_->SetPopupMenu(menus_->FileListBoxPopupMenu);
    startup_ = std::make_unique<TPlayerStartup>(*this);
    CreateFlows();
    ConnectCommands();
    UpdateCommands();
}

// Defined here, where TPlayerMenus and TPlayerStartup are complete types: the header only declares
// them, and unique_ptr cannot delete an incomplete type.
TOrvelPlayerForm::~TOrvelPlayerForm() = default;

// When the user cancels, the timer is never started, so the catalogue is not loaded. Otherwise the
// load waits for the event loop, which lets the window appear first.
bool TOrvelPlayerForm::FormCreate()
{
    startupCancelled_ = !startup_->Run();
    if (startupCancelled_)
        return false;
    catalogueView_->OrvelListBox->setFocus();
    StartTimer->start();
    return true;
}

void TOrvelPlayerForm::FormDestroy()
{
    startup_->FormDestroy();
}

// The pointers are copied and never deleted here. Each may be null: the command for a missing
// dialog does nothing, and Track leaves the job without a view.
void TOrvelPlayerForm::AttachDialogs(const TDialogs& dialogs)
{
    dialogs_ = dialogs;
}

void TOrvelPlayerForm::CreateComponents()
{
    setObjectName(QStringLiteral("OrvelPlayerForm"));
    setWindowTitle(QStringLiteral("OrvelPlayer"));
    resize(800, 600);

    VerticalPairSplitter = new QSplitter(Qt::Vertical, this);
    VerticalPairSplitter->setObjectName(QStringLiteral("VerticalPairSplitter"));
    auto* upperSide = new QWidget(VerticalPairSplitter);
    upperSide->setObjectName(QStringLiteral("UpperSide"));
    catalogueView_ = new TCatalogueView(state_, *upperSide, *this);
    // A widget made with a splitter as its parent becomes the splitter's next side, so creation
    // order sets the indexes used below: 0 is upperSide, 1 this inner splitter.
    HorizontalPairSplitter = new QSplitter(Qt::Horizontal, VerticalPairSplitter);
    HorizontalPairSplitter->setObjectName(QStringLiteral("HorizontalPairSplitter"));
    piecePane_ = new TPiecePane(*HorizontalPairSplitter);
    // The upper and left sides keep their size when the window is resized.
    VerticalPairSplitter->setStretchFactor(0, 0);
    VerticalPairSplitter->setStretchFactor(1, 1);
    HorizontalPairSplitter->setStretchFactor(0, 0);
    HorizontalPairSplitter->setStretchFactor(1, 1);
    setCentralWidget(VerticalPairSplitter);
    // Qt shares out the real space in proportion to these sizes, so they need not add up to the
    // window's height.
    VerticalPairSplitter->setSizes({300, 271});
    HorizontalPairSplitter->setSizes({200, 600});

    statusLine_ = new TStatusLine(*statusBar());
    StartTimer = MakeTimer(this, "StartTimer", 100, true);
}

// The flows are children of the window, so Qt deletes them in the base class destructor, after
// state_ and jobs_ are gone: a flow's destructor cannot use either.
void TOrvelPlayerForm::CreateFlows()
{
    runner_ = new TFlowRunner(this);
    extractFlow_ = new TExtractFlow(*this, jobs_, this);
    fetchFlow_ = new TFetchFlow(*this, state_, jobs_, this);
    updateFlow_ = new TUpdateFlow(*this, state_, jobs_, this);
    playFlow_ = new TPlayFlow(*this, this);
    batchFlow_ = new TBatchFetchFlow(*this, state_, jobs_, this);
    extractFlow_->setObjectName(QStringLiteral("ExtractFlow"));
    fetchFlow_->setObjectName(QStringLiteral("FetchFlow"));
    updateFlow_->setObjectName(QStringLiteral("UpdateFlow"));
    playFlow_->setObjectName(QStringLiteral("PlayFlow"));
    batchFlow_->setObjectName(QStringLiteral("BatchFetchFlow"));
    // A piece the batch fetched while its folder is shown: shown anew.
    connect(batchFlow_, &TBatchFetchFlow::pieceDone, this, Reported([this](const QString& file) {
                // The signal carries a QString while the list gives UTF-8, so the name is
                // converted before comparing. For a piece that is not selected the pane is left as
                // it is.
                if (FromUtf8(SelectedFileName()) == file)
                    ShowFolder(MusicFolderFor(SelectedFileName()));
            }));
    // TUpdateFlow emits this after its End(), with the failure already in the status line.
    connect(updateFlow_, &TUpdateFlow::demoSiteSilent, this, Reported([this] {
                TPlayerBoxes::OfferSiteSettings(*this, FromUtf8(DefaultSiteBaseUrl), [this] {
                    // Asked when the callback runs, not when the box is opened, since another flow
                    // may have started in between.
                    if (!runner_->IsBusy())
                        SiteCommandClick();
                });
            }));
    connect(runner_, &TFlowRunner::busyChanged, this, Reported([this] { UpdateCommands(); }));
    // Made after the runner and the batch flow, as both pointers are dereferenced here.
    quitGuard_ = new TQuitGuard(*runner_, *batchFlow_, *this, this);
    // The close is put off to the event loop, so that the code that emitted closeNow returns
    // before the window closes. It passes through closeEvent, and so MayClose, again.
    connect(quitGuard_, &TQuitGuard::closeNow, this, [this] { QTimer::singleShot(0, this, &QWidget::close); });
}

void TOrvelPlayerForm::ConnectCommands()
{
    // Every handler reports what it raises through the error report itself
    // (Reported): no exception unwinds through Qt's frames.
    const TPlayerMenus& m = *menus_;
    // Serves the handlers without arguments; a signal's own argument, such as the bool of
    // triggered, is dropped. Handlers that need a value are connected one by one below.
    const auto on = [this](auto* sender, auto signal, void (TOrvelPlayerForm::*handler)()) {
        connect(sender, signal, this, Reported([this, handler] { (this->*handler)(); }));
    };
    on(m.QuitCommand, &QAction::triggered, &TOrvelPlayerForm::QuitCommandClick);
    on(m.UpdateDatabaseCommand, &QAction::triggered, &TOrvelPlayerForm::UpdateDatabaseCommandClick);
    on(m.SearchCommand, &QAction::triggered, &TOrvelPlayerForm::SearchCommandClick);
    on(m.RestoreDatabaseCommand, &QAction::triggered, &TOrvelPlayerForm::RestoreDatabaseCommandClick);
    on(m.ShowNewPiecesCommand, &QAction::triggered, &TOrvelPlayerForm::ShowNewPiecesCommandClick);
    on(m.FetchShownPiecesCommand, &QAction::triggered, &TOrvelPlayerForm::FetchShownPiecesCommandClick);
    // Cancels nothing unless the batch is what runs in the background at that moment.
    connect(m.StopFetchingCommand, &QAction::triggered, this, Reported([this] {
                if (runner_->Background() == batchFlow_)
                    batchFlow_->Cancel();
            }));
    on(m.ForceDownloadCommand, &QAction::triggered, &TOrvelPlayerForm::ForceDownloadCommandClick);
    on(m.ForceExtractCommand, &QAction::triggered, &TOrvelPlayerForm::ForceExtractCommandClick);
    on(m.PlayCommand, &QAction::triggered, &TOrvelPlayerForm::PlayCommandClick);
    on(m.MusePathCommand, &QAction::triggered, &TOrvelPlayerForm::MusePathCommandClick);
    on(m.SiteCommand, &QAction::triggered, &TOrvelPlayerForm::SiteCommandClick);
    on(m.VersionCommand, &QAction::triggered, &TOrvelPlayerForm::VersionCommandClick);
    // The popup entry shares the handler of a double click on the list, so both fetch without
    // force.
    on(m.DownloadAndExtractPopupCommand, &QAction::triggered, &TOrvelPlayerForm::OrvelListBoxDblClick);
    on(m.SearchPopupCommand, &QAction::triggered, &TOrvelPlayerForm::SearchCommandClick);
    on(m.RestoreDatabasePopupCommand, &QAction::triggered, &TOrvelPlayerForm::RestoreDatabaseCommandClick);
    on(m.ForceDownloadPopupCommand, &QAction::triggered, &TOrvelPlayerForm::ForceDownloadCommandClick);
    on(m.ForceExtractPopupCommand, &QAction::triggered, &TOrvelPlayerForm::ForceExtractCommandClick);
    on(m.PlayPopupCommand, &QAction::triggered, &TOrvelPlayerForm::PlayCommandClick);
    // The item's position is the bit number MuseOptionClick flips, so the order of MuseOptionItems
    // must match the bits of museOptions_.
    for (std::size_t i = 0; i < m.MuseOptionItems.size(); ++i)
        connect(m.MuseOptionItems[i], &QAction::triggered, this,
                Reported([this, i] { MuseOptionClick(static_cast<int>(i)); }));
    for (QAction* item : m.LanguageItems)
        connect(item, &QAction::triggered, this, Reported([this, item] { LanguageClick(item->data().toString()); }));

    on(StartTimer, &QTimer::timeout, &TOrvelPlayerForm::StartTimerTimer);
    connect(catalogueView_, &TCatalogueView::sectionClicked, this,
            Reported([this](int section) { OrvelHeaderControlSectionClick(section); }));
    on(catalogueView_, &TCatalogueView::rowClicked, &TOrvelPlayerForm::OrvelListBoxClick);
    on(catalogueView_, &TCatalogueView::fetchRequested, &TOrvelPlayerForm::OrvelListBoxDblClick);
    on(piecePane_, &TPiecePane::playRequested, &TOrvelPlayerForm::FileListBoxDblClick);
    connect(statusLine_, &TStatusLine::clicked, this, Reported([this](TStatusClick what) { StatusLineClick(what); }));
}

// Runs once at construction and again on each busyChanged. The loop comes first, because the lines
// after it set some commands by rules of their own.
void TOrvelPlayerForm::UpdateCommands()
{
    const bool idle = !runner_->IsBusy();
    for (QAction* command : menus_->CommandsIdleOnly())
        command->setEnabled(idle);
    // A batch can be stopped from the menu and its shortcut while it runs.
    menus_->StopFetchingCommand->setEnabled(runner_->Background() == batchFlow_);
    // The search stays greyed out for good.
    menus_->SearchCommand->setEnabled(false);
    // Set after the loop as well, so that a return to idle cannot leave the popup entry enabled.
    menus_->SearchPopupCommand->setEnabled(false);
    catalogueView_->SetIdle(idle);
}

void TOrvelPlayerForm::showEvent(QShowEvent* event)
{
    shown_ = true;
    QMainWindow::showEvent(event);
}

// An ignored event keeps the window open. When closeNow comes later, close() leads here a second
// time and MayClose is asked afresh.
void TOrvelPlayerForm::closeEvent(QCloseEvent* event)
{
    // Closed now, or once what runs has ended (quitGuard_ says closeNow).
    if (quitGuard_->MayClose())
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

// ---------------------------------------------------------------------------
// The list, the pane and the status line

std::string TOrvelPlayerForm::SelectedFileName() const
{
    return catalogueView_->SelectedFileName();
}

void TOrvelPlayerForm::SelectByFileName(const std::string& fileName)
{
    catalogueView_->SelectByFileName(fileName);
}

void TOrvelPlayerForm::RestoreDatabase()
{
    catalogueView_->RestoreDatabase();
}

void TOrvelPlayerForm::SortDatabase(int column)
{
    catalogueView_->SortDatabase(column);
}

void TOrvelPlayerForm::ShowFolder(const QString& folder)
{
    piecePane_->ShowFolder(folder);
}

QString TOrvelPlayerForm::SelectedFile() const
{
    return piecePane_->SelectedFile();
}

void TOrvelPlayerForm::LoadDatabase()
{
    // A file that cannot be read is reported (by the caller's handler) with
    // the list left empty; "Restore database" shows what was read.
    state_.Load();
    // Fills the list before the sort is applied. If Load throws, neither this nor the steps below
    // run.
    RestoreDatabase();
    // Sorted as the last run left it.
    state_.ApplySort(savedSortColumn_, savedSortOrder_);
    // Selected last and by name, since a row number would not survive the sort.
    SelectByFileName(SavedFileName);
}

void TOrvelPlayerForm::ShowStatus(const TStatus& status)
{
    statusLine_->Show(status);
    emit statusShown(status.text, status.detail);
}

// The view has to match the job's real type, as the casts are unchecked: UpdateDialog takes a
// TUpdateJob, ArchiveDialog a TFetchJob. The text is used by the status bar alone.
void TOrvelPlayerForm::Track(TJob& job, TJobView view, const QString& text)
{
    switch (view) {
    case TJobView::UpdateDialog:
        if (dialogs_.downloadDatabase)
            dialogs_.downloadDatabase->Execute(static_cast<TUpdateJob&>(job));
        break;
    case TJobView::ArchiveDialog:
        if (dialogs_.downloadLzh)
            dialogs_.downloadLzh->Execute(static_cast<TFetchJob&>(job));
        break;
    case TJobView::StatusBar: statusLine_->Track(job, text); break;
    }
}

// The answer arrives through the callback and not as a result, so a caller such as TUpdateFlow
// puts whatever depends on it there.
std::function<void()> TOrvelPlayerForm::Ask(const QString& name, const QString& question,
                                            std::function<void(bool yes)> answer, bool yesByDefault)
{
    return TPlayerBoxes::Ask(*this, name, question, std::move(answer), yesByDefault);
}

void TOrvelPlayerForm::Tell(const QString& message, std::function<void()> closed)
{
    TPlayerBoxes::Tell(*this, message, std::move(closed));
}

void TOrvelPlayerForm::ReportError(const QString& message)
{
    ShowErrorReport(message);
}

// Find gives a negative index for a piece the shown list does not hold; row 0 is a valid hit. Such
// a piece, or one already selected, has its folder shown directly.
void TOrvelPlayerForm::ShowPiece(const std::string& file, const QString& folder)
{
    // The pane always shows the selected row's folder.
    if (SelectedFileName() != file && state_.DisplayDatabase().Find(File, file) >= 0)
        SelectByFileName(file);
    else
        ShowFolder(folder);
}

// ---------------------------------------------------------------------------
// Handlers

void TOrvelPlayerForm::StartTimerTimer()
{
    // Stopped before the work, so that no further timeout can start a second load.
    StartTimer->stop();
    // Comes before the load, because an exception there would skip whatever follows.
    startup_->ReportUnusableSettings();
    LoadDatabase();
}

void TOrvelPlayerForm::OrvelHeaderControlSectionClick(int section)
{
    SortDatabase(section);
}

void TOrvelPlayerForm::OrvelListBoxClick()
{
    // Stored first, as the folder below is worked out from state_.Chosen(), not from the list
    // again.
    state_.SetChosen(SelectedFileName());
    // No row, no files: not those of whatever folder the program runs in.
    // A piece's folder is made when something is extracted into it, not
    // when the selection passes over it.
    ShowFolder(state_.Chosen().empty() ? QString() : MusicFolderFor(state_.Chosen()));
}

// The failures are read from the flow at the time of the click, not when the status was shown. An
// empty list opens no box, and other kinds of click do nothing.
void TOrvelPlayerForm::StatusLineClick(TStatusClick what)
{
    if (what == TStatusClick::NewPieces)
        ShowNewPieces();
    else if (what == TStatusClick::BatchFailures && !batchFlow_->Failures().empty())
        TPlayerBoxes::BatchFailures(*this, batchFlow_->Failures());
}

// Takes the same way as the window's own close button, so quitGuard_ can hold it back too.
void TOrvelPlayerForm::QuitCommandClick()
{
    close();
}

void TOrvelPlayerForm::RestoreDatabaseCommandClick()
{
    RestoreDatabase();
}

void TOrvelPlayerForm::MusePathCommandClick()
{
    SelectMusePath();
}

void TOrvelPlayerForm::VersionCommandClick()
{
    if (dialogs_.version)
        dialogs_.version->Execute(tr("Version %1").arg(QString::fromLatin1(ProgramVersion)));
}

// Cancelling leaves both addresses untouched. Flows are given an address when they start.
void TOrvelPlayerForm::SiteCommandClick()
{
    if (!dialogs_.site || !dialogs_.site->Execute(catalogueBaseUrl_, rankingBaseUrl_))
        return;
    // Used by the next update or fetch, and saved at once.
    catalogueBaseUrl_ = dialogs_.site->CatalogueBaseUrl;
    rankingBaseUrl_ = dialogs_.site->RankingBaseUrl;
    // The members are already set, so a failed save still leaves the new addresses in use for this
    // run.
    if (!startup_->SaveSite())
        ShowStatus(tr("The site is used until the program ends; it is not saved, as the settings file could not "
                      "be read."));
}

void TOrvelPlayerForm::SearchCommandClick()
{
    if (!dialogs_.search)
        return;
    // Taken before the dialog runs, since its search may change the shown list; the piece is then
    // selected again by name.
    const std::string selected = SelectedFileName();
    if (dialogs_.search->Execute(state_.DisplayDatabase(), state_.MasterDatabase())) {
        state_.DisplayChanged();
        SelectByFileName(selected);
        state_.ResetSortDirection();
    }
}

void TOrvelPlayerForm::ShowNewPiecesCommandClick()
{
    ShowNewPieces();
}

void TOrvelPlayerForm::FetchShownPiecesCommandClick()
{
    FetchShownPieces();
}

void TOrvelPlayerForm::UpdateDatabaseCommandClick()
{
    UpdateDatabase();
}

void TOrvelPlayerForm::OrvelListBoxDblClick()
{
    DownloadMusic(false);
}

void TOrvelPlayerForm::ForceDownloadCommandClick()
{
    DownloadMusic(true);
}

void TOrvelPlayerForm::ForceExtractCommandClick()
{
    ExtractMusic();
}

void TOrvelPlayerForm::PlayCommandClick()
{
    PlayMusic();
}

void TOrvelPlayerForm::FileListBoxDblClick()
{
    PlayMusic();
}

void TOrvelPlayerForm::MuseOptionClick(int tag)
{
    // Flips one bit and keeps the rest: with options 5, tag 3 gives 5 ^ 8 = 13, and a second click
    // gives 5 again. The tag must stay below 32.
    SetMuseOptions(museOptions_ ^ (1u << tag));
}

void TOrvelPlayerForm::LanguageClick(const QString& language)
{
    // Every text is made in the language when the program starts.
    if (startup_->SaveLanguage(language.toStdString()))
        ShowStatus(tr("OrvelPlayer speaks the language chosen from its next start."));
    else
        ShowStatus(tr("The language is not saved, as the settings file could not be read."));
}

// ---------------------------------------------------------------------------
// The flows, one at a time

bool TOrvelPlayerForm::RefusedForTheBatch()
{
    // The message below asks batchFlow_ for its place, which holds as long as the batch is the one
    // flow given to RunInBackground.
    if (!runner_->Background())
        return false;
    ShowStatus(BatchBusyText(batchFlow_->Where()));
    return true;
}

void TOrvelPlayerForm::ShowNewPieces()
{
    if (!catalogueView_->ShowNewPieces())
        ShowStatus(tr("The last update brought no new piece."));
}

void TOrvelPlayerForm::FetchShownPieces()
{
    // RefusedForTheBatch writes to the status line, so it stands last: a command turned down for
    // another reason shows no message about the batch.
    if (runner_->IsBusy() || RefusedForTheBatch())
        return;
    // Reached only after the refusals, as in the other commands that start a flow, so a refused
    // command does not touch the choice.
    catalogueView_->TakeChoice();
    runner_->RunInBackground(*batchFlow_, [this] { batchFlow_->Start(rankingBaseUrl_); });
}

void TOrvelPlayerForm::UpdateDatabase()
{
    if (RefusedForTheBatch())
        return;
    catalogueView_->TakeChoice();
    // The address is not checked here: TUpdateFlow::Start does that and fails with the reason in
    // the status line.
    runner_->Run(*updateFlow_, [this] { updateFlow_->Start(catalogueBaseUrl_); });
}

void TOrvelPlayerForm::DownloadMusic(bool force)
{
    // The piece is taken now: the user may select another row while the
    // fetch runs.
    const int row = catalogueView_->SelectedRow();
    if (row < 0 || runner_->IsBusy() || RefusedForTheBatch())
        return;
    // A copy of the piece, so that later changes of the selection do not reach the flow.
    const TPiece piece = state_.PieceOf(state_.DisplayDatabase().GetRecord(row));
    catalogueView_->TakeChoice();
    // The function refers to the locals piece and force, so Run must call it before this method
    // returns; a runner that put it off would need them captured by value.
    runner_->Run(*fetchFlow_, [&] { fetchFlow_->Start(piece, force, rankingBaseUrl_); });
}

void TOrvelPlayerForm::ExtractMusic()
{
    const std::string file = SelectedFileName();
    if (file.empty() || RefusedForTheBatch())
        return;
    // Looked up by file name, where DownloadMusic goes by the selected row; an empty name, meaning
    // no selection, has been turned away above.
    const TPiece piece = state_.PieceOf(file);
    catalogueView_->TakeChoice();
    runner_->Run(*extractFlow_, [&] { extractFlow_->Start(piece); });
}

// Does not ask RefusedForTheBatch, unlike update, fetch and extract. The suffix is what follows
// the last dot, in either case: "A.MUS" is played, "a.mus.txt" is not.
void TOrvelPlayerForm::PlayMusic()
{
    const QString score = SelectedFile();
    if (runner_->IsBusy() || score.isEmpty() ||
        QFileInfo(score).suffix().compare(QLatin1String("mus"), Qt::CaseInsensitive) != 0)
        return;
    // The user is asked for the program only when the stored path is not an existing file; giving
    // up there ends the command before anything starts.
    if (!QFileInfo(musePath_).isFile() && !SelectMusePath())
        return;
    catalogueView_->TakeChoice();
    runner_->Run(*playFlow_, [&] { playFlow_->Start(score, musePath_, museOptions_); });
}

} // namespace orvel
