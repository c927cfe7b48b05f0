/*
 * Builds the main window, wires its commands, and serves the flows as the window they report to.
 * Selecting a catalogue row makes that piece the chosen one in state_ and shows its folder in the
 * file pane, whose current file then fills the text pane. Commands that fetch, extract, update or
 * play take the choice and hand a flow to runner_; busyChanged comes back to enable or disable
 * commands and to finish a postponed close. A filter, sort or new list replaces the rows through
 * state_, after which a row is selected again by file name.
 */
#include "app/forms/PlayerForm.h"

#include "app/flows/batch_fetch.h"
#include "app/flows/extract_flow.h"
#include "app/flows/fetch_flow.h"
#include "app/flows/flow.h"
#include "app/flows/play_flow.h"
#include "app/flows/update_flow.h"
#include "app/forms/SiteDlg.h"
#include "app/forms/VerDlg.h"
#include "app/forms/catalogue_list.h"
#include "app/forms/file_list_box.h"
#include "app/forms/player_menus.h"
#include "app/pane_text.h"
#include "app/status_texts.h"
#include "app/player_settings.h"
#include "base/utf8_text.h"
#include "base/version.h"
#include "catalogue/forms/SearchDlg.h"
#include "catalogue/site_urls.h"
#include "fetch/fetch_job.h"
#include "fetch/unlha_archive.h"
#include "fetch/forms/DlLzhDlg.h"
#include "ui/data_dir_dialog.h"
#include "ui/elided_label.h"
#include "ui/error_report.h"
#include "ui/job_status.h"
#include "ui/widgets.h"
#include "update/forms/DlDataDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

TOrvelPlayerForm::TOrvelPlayerForm(QWidget* parent)
    : QMainWindow(parent), paneText_([](const std::string& path) { return PaneText(path); })
{
    // The widgets and menus_ must exist before ConnectCommands, which dereferences them, and
    // before the first busyChanged, whose handler enables the menu commands.
    CreateComponents();
    menus_ = std::make_unique<TPlayerMenus>(*this);
    CreateFlows();
    ConnectCommands();
    FormCreate();
}

TOrvelPlayerForm::~TOrvelPlayerForm() = default;

// A dialog may be null. The update and fetch jobs are then started without one, and the version
// and search commands do nothing.
void TOrvelPlayerForm::AttachDialogs(const TDialogs& dialogs)
{
    dialogs_ = dialogs;
}

void TOrvelPlayerForm::CreateFlows()
{
    runner_ = new TFlowRunner(this);
    extractFlow_ = new TExtractFlow(*this, state_, jobs_, this);
    fetchFlow_ = new TFetchFlow(*this, state_, jobs_, *extractFlow_, this);
    updateFlow_ = new TUpdateFlow(*this, state_, jobs_, this);
    playFlow_ = new TPlayFlow(*this, this);
    batchFlow_ = new TBatchFetchFlow(*this, state_, jobs_, this);
    batchFlow_->setObjectName(QStringLiteral("BatchFetchFlow"));
    // A piece the batch fetched while its folder is shown: shown anew.
    connect(batchFlow_, &TBatchFetchFlow::pieceDone, this, Reported([this](const QString& file) {
                if (FromUtf8(SelectedFileName()) == file)
                    ShowFolder(MusicFolderFor(SelectedFileName()));
            }));
    extractFlow_->setObjectName(QStringLiteral("ExtractFlow"));
    fetchFlow_->setObjectName(QStringLiteral("FetchFlow"));
    updateFlow_->setObjectName(QStringLiteral("UpdateFlow"));
    playFlow_->setObjectName(QStringLiteral("PlayFlow"));
    // Fail sets the flag before it ends the flow, and Start resets it, so the value read here
    // belongs to the run just ended. This connection is older than the one the runner makes for a
    // run, so the runner still counts the flow as running when the offer opens.
    connect(updateFlow_, &TFlow::finished, this, Reported([this] {
                if (updateFlow_->DemoSiteSilent())
                    OfferSiteSettings();
            }));
    connect(runner_, &TFlowRunner::busyChanged, this, Reported([this](bool busy) {
                UpdateCommands();
                // A close put off by closeEvent is carried out once both slots are empty. It is
                // queued with a zero timer because this runs inside the runner's and the flow's
                // own signals, which should return before the window goes. The request is cleared
                // first, so closeEvent decides afresh.
                if (!busy && closeRequested_) {
                    closeRequested_ = false;
                    QTimer::singleShot(0, this, &QWidget::close);
                }
            }));
}

// ---------------------------------------------------------------------------
// Building and wiring

void TOrvelPlayerForm::CreateComponents()
{
    setObjectName(QStringLiteral("OrvelPlayerForm"));
    setWindowTitle(QStringLiteral("OrvelPlayer"));
    resize(800, 600);

    VerticalPairSplitter = new QSplitter(Qt::Vertical, this);
    VerticalPairSplitter->setObjectName(QStringLiteral("VerticalPairSplitter"));
    // The upper side: the filter above the catalogue list.
    auto* upperSide = new QWidget(VerticalPairSplitter);
    upperSide->setObjectName(QStringLiteral("UpperSide"));
    auto* upperLayout = new QVBoxLayout(upperSide);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(2);
    FilterEdit = new QLineEdit(upperSide);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setPlaceholderText(QStringLiteral("Find a title, author, genre or file (Ctrl+F)"));
    FilterEdit->setClearButtonEnabled(true);
    upperLayout->addWidget(FilterEdit);
    OrvelListBox = new TOrvelListBox(upperSide);
    OrvelListBox->setObjectName(QStringLiteral("OrvelListBox"));
    listModel_ = new TCatalogueListModel(state_.DisplayDatabase(), this);
    OrvelListBox->setModel(listModel_);
    upperLayout->addWidget(OrvelListBox);

    HorizontalPairSplitter = new QSplitter(Qt::Horizontal, VerticalPairSplitter);
    HorizontalPairSplitter->setObjectName(QStringLiteral("HorizontalPairSplitter"));
    FileListBox = new TFileListBox(HorizontalPairSplitter);
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    TextMemo = new QPlainTextEdit(HorizontalPairSplitter);
    TextMemo->setObjectName(QStringLiteral("TextMemo"));
    TextMemo->setReadOnly(true);
    TextMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The upper and left sides keep their size when the window is resized.
    VerticalPairSplitter->setStretchFactor(0, 0);
    VerticalPairSplitter->setStretchFactor(1, 1);
    HorizontalPairSplitter->setStretchFactor(0, 0);
    HorizontalPairSplitter->setStretchFactor(1, 1);
    setCentralWidget(VerticalPairSplitter);
    VerticalPairSplitter->setSizes({300, 271});
    HorizontalPairSplitter->setSizes({200, 600});

    // The sizes the window is laid out with: a header 24 high, file rows
    // 21 high, a status bar 19 high without a size grip.
    OrvelListBox->header()->setFixedHeight(24);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(19);
    // Labels rather than a temporary message, which menus clear on hover.
    StatusText = new QLabel(statusBar());
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(StatusText);
    // Why a step failed: shortened in the middle when long, whole in its
    // tooltip.
    StatusDetail = new TElidedLabel(statusBar());
    StatusDetail->setObjectName(QStringLiteral("StatusDetail"));
    StatusDetail->setTextFormat(Qt::PlainText);
    StatusDetail->setForegroundRole(QPalette::PlaceholderText);
    statusBar()->addWidget(StatusDetail, 1);
    statusBar()->installEventFilter(this);
    JobStatus = new TJobStatus(statusBar());
    statusBar()->addPermanentWidget(JobStatus);

    StartTimer = MakeTimer(this, "StartTimer", 100, true);
    ClearStatusTimer = MakeTimer(this, "ClearStatusTimer", 10000, true);

    CreateHeaderSections();
}

void TOrvelPlayerForm::ConnectCommands()
{
    // Every handler reports what it raises through the error report itself
    // (Reported): no exception unwinds through Qt's frames.
    const TPlayerMenus& m = *menus_;
    const auto on = [this](QAction* action, void (TOrvelPlayerForm::*handler)()) {
        connect(action, &QAction::triggered, this, Reported([this, handler] { (this->*handler)(); }));
    };
    on(m.QuitCommand, &TOrvelPlayerForm::QuitCommandClick);
    on(m.UpdateDatabaseCommand, &TOrvelPlayerForm::UpdateDatabaseCommandClick);
    on(m.SearchCommand, &TOrvelPlayerForm::SearchCommandClick);
    on(m.RestoreDatabaseCommand, &TOrvelPlayerForm::RestoreDatabaseCommandClick);
    on(m.ShowNewPiecesCommand, &TOrvelPlayerForm::ShowNewPiecesCommandClick);
    on(m.FetchShownPiecesCommand, &TOrvelPlayerForm::FetchShownPiecesCommandClick);
    on(m.ForceDownloadCommand, &TOrvelPlayerForm::ForceDownloadCommandClick);
    on(m.ForceExtractCommand, &TOrvelPlayerForm::ForceExtractCommandClick);
    on(m.PlayCommand, &TOrvelPlayerForm::PlayCommandClick);
    on(m.MusePathCommand, &TOrvelPlayerForm::MusePathCommandClick);
    on(m.SiteCommand, &TOrvelPlayerForm::SiteCommandClick);
    on(m.VersionCommand, &TOrvelPlayerForm::VersionCommandClick);
    on(m.DownloadAndExtractPopupCommand, &TOrvelPlayerForm::OrvelListBoxDblClick);
    on(m.SearchPopupCommand, &TOrvelPlayerForm::SearchCommandClick);
    on(m.RestoreDatabasePopupCommand, &TOrvelPlayerForm::RestoreDatabaseCommandClick);
    on(m.ForceDownloadPopupCommand, &TOrvelPlayerForm::ForceDownloadCommandClick);
    on(m.ForceExtractPopupCommand, &TOrvelPlayerForm::ForceExtractCommandClick);
    on(m.PlayPopupCommand, &TOrvelPlayerForm::PlayCommandClick);
    // The position in MuseOptionItems becomes the bit number MuseOptionClick toggles, so the order
    // of the items is part of the meaning: the item at index 3 toggles bit value 8.
    for (std::size_t i = 0; i < m.MuseOptionItems.size(); ++i)
        connect(m.MuseOptionItems[i], &QAction::triggered, this,
                Reported([this, i] { MuseOptionClick(static_cast<int>(i)); }));

    connect(StartTimer, &QTimer::timeout, this, Reported([this] { StartTimerTimer(); }));
    connect(ClearStatusTimer, &QTimer::timeout, this, Reported([this] { ClearStatusTimerTimer(); }));
    connect(OrvelListBox->header(), &QHeaderView::sectionClicked, this,
            Reported([this](int section) { OrvelHeaderControlSectionClick(section); }));
    connect(OrvelListBox, &TOrvelListBox::rowClicked, this, Reported([this] { OrvelListBoxClick(); }));
    connect(OrvelListBox, &QAbstractItemView::doubleClicked, this, Reported([this] { OrvelListBoxDblClick(); }));
    connect(OrvelListBox, &TOrvelListBox::enterPressed, this, Reported([this] { OrvelListBoxKeyPress(); }));
    connect(FileListBox, &TFileListBox::fileChanged, this, Reported([this] { FileListBoxChange(); }));
    connect(FileListBox, &QListWidget::itemDoubleClicked, this, Reported([this] { FileListBoxDblClick(); }));
    connect(FileListBox, &TFileListBox::enterPressed, this, Reported([this] { FileListBoxKeyPress(); }));
    connect(FilterEdit, &QLineEdit::textChanged, this, Reported([this] { FilterEditChange(); }));
    // The list follows the catalogue: rows replaced, or one row's mark.
    connect(&state_, &TCatalogueState::rowsReset, this, [this] { ReloadListRows(); });
    connect(&state_, &TCatalogueState::rowChanged, listModel_, &TCatalogueListModel::RowChanged);
    LetWindowShortcutsWin(FilterEdit, this);
    // Ctrl+F finds, Esc in the field shows everything again.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        if (FilterEdit->isEnabled()) {
            FilterEdit->setFocus();
            FilterEdit->selectAll();
        }
    });
    auto* clearFilter = new QShortcut(QKeySequence(Qt::Key_Escape), FilterEdit, nullptr, nullptr, Qt::WidgetShortcut);
    connect(clearFilter, &QShortcut::activated, this, Reported([this] {
                // Back to the whole catalogue, also from the new pieces; the
                // sort stays.
                if (state_.ShowsNewPieces() && FilterEdit->text().isEmpty()) {
                    // Clearing an empty field emits no textChanged, so the filter has to be run by
                    // hand here. In the other case LeaveNewPieces comes before clear(), whose
                    // signal then filters with the new pieces already left.
                    state_.LeaveNewPieces();
                    FilterEditChange();
                    return;
                }
                state_.LeaveNewPieces();
                FilterEdit->clear();
            }));
    // Enter or Down goes on to the rows found, where Enter fetches.
    auto* toList = new QShortcut(QKeySequence(Qt::Key_Down), FilterEdit, nullptr, nullptr, Qt::WidgetShortcut);
    connect(toList, &QShortcut::activated, OrvelListBox, [this] { OrvelListBox->setFocus(); });
    connect(FilterEdit, &QLineEdit::returnPressed, OrvelListBox, [this] { OrvelListBox->setFocus(); });

    OrvelListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(OrvelListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        menus_->OrvelListBoxPopupMenu->popup(OrvelListBox->viewport()->mapToGlobal(pos));
    });
    FileListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FileListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        menus_->FileListBoxPopupMenu->popup(FileListBox->viewport()->mapToGlobal(pos));
    });
}

void TOrvelPlayerForm::CreateHeaderSections()
{
    // The captions and alignments come from the list model; here the widths.
    for (int c = 0; c < ColumnCount; ++c)
        SetHeaderWidth(c, DefaultHeaderWidths[static_cast<std::size_t>(c)]);
}

// Only a foreground flow counts as busy here. During a background batch the commands stay enabled,
// and those that fetch, extract or update refuse by themselves through RefusedForTheBatch. The
// search commands are set after the loop, so they end disabled whatever it did.
void TOrvelPlayerForm::UpdateCommands()
{
    const bool idle = !runner_->IsBusy();
    for (QAction* command : menus_->CommandsIdleOnly())
        command->setEnabled(idle);
    // The search stays greyed out for good.
    menus_->SearchCommand->setEnabled(false);
    menus_->SearchPopupCommand->setEnabled(false);
    // Without clickable sections the header emits no sectionClicked, so a header click cannot sort
    // the list under a running flow.
    OrvelListBox->header()->setSectionsClickable(idle);
    FilterEdit->setEnabled(idle);
}

// Makes the selected piece the chosen one before a command starts. With nothing selected the
// earlier choice is kept, so a piece hidden by a filter that matches nothing is not forgotten.
void TOrvelPlayerForm::TakeChoice()
{
    if (!SelectedFileName().empty())
        state_.SetChosen(SelectedFileName());
}

void TOrvelPlayerForm::showEvent(QShowEvent* event)
{
    shown_ = true;
    QMainWindow::showEvent(event);
}

// A close is either let through, turned into a question, or put off. With a running batch the user
// is asked first; with a foreground flow, or once the user has agreed, the event is ignored and
// closeRequested_ makes busyChanged close the window later. With nothing running the base class
// closes it at once.
void TOrvelPlayerForm::closeEvent(QCloseEvent* event)
{
    // An empty Where() marks a batch that is still asking whether to fetch. Background() is read
    // again below, because the cancel or the rejected question may have emptied the slot by then,
    // and the close can go ahead.
    if (runner_->Background() && batchFlow_->Where().isEmpty()) {
        // Asked whether to fetch, not fetching yet: the question goes with
        // the window, answered No.
        batchFlow_->Cancel();
        if (auto* question = findChild<QMessageBox*>(QStringLiteral("FetchShownPiecesQuestion")))
            question->reject();
    }
    if (runner_->Background() && !closeRequested_) {
        // A batch in the background: the user decides whether it stops,
        // whatever else runs; asked once however often Quit comes.
        event->ignore();
        if (stopBatchAsked_)
            return;
        stopBatchAsked_ = true;
        Ask(
            QStringLiteral("StopBatchQuestion"),
            QStringLiteral("OrvelPlayer is fetching the shown pieces (%1). Stop fetching and quit?")
                .arg(batchFlow_->Where()),
            [this](bool yes) {
                // Reset for both answers, so that after a No the next Quit asks again.
                stopBatchAsked_ = false;
                if (!yes)
                    return;
                // Set before Cancel, because the batch may end inside that call and the
                // busyChanged it causes looks at closeRequested_. A batch that ended earlier
                // causes no further signal, so the close is then queued directly. With a
                // foreground flow still running neither applies, and busyChanged closes the window
                // when that flow ends.
                closeRequested_ = true;
                if (runner_->Background())
                    batchFlow_->Cancel();
                // The batch may have ended while the question was open.
                if (!runner_->IsBusy() && !runner_->Background())
                    QTimer::singleShot(0, this, &QWidget::close);
            },
            true);
        return;
    }
    if (runner_->IsBusy() || runner_->Background()) {
        // Closed once every flow has ended.
        closeRequested_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---------------------------------------------------------------------------
// The catalogue list

int TOrvelPlayerForm::SelectedRow() const
{
    const int i = OrvelListBox->SelectedIndex();
    // The view's index may be past the end once the rows have shrunk: index 5 with 3 rows gives
    // -1. An index of -1 passes through unchanged.
    return i < state_.DisplayDatabase().Count() ? i : -1;
}

// Returns a copy, empty when no row is selected. Callers hold on to it while the rows are replaced
// and then look the piece up again, which a row number would not allow.
std::string TOrvelPlayerForm::SelectedFileName() const
{
    const int i = SelectedRow();
    return i < 0 ? std::string() : std::string(state_.DisplayDatabase().GetRecord(i).GetField(File));
}

// Selects the piece, or the first row when it is not shown, and then acts as if that row had been
// clicked. Callers that want to keep a hidden piece chosen must set the choice again afterwards.
void TOrvelPlayerForm::SelectByFileName(const std::string& fileName)
{
    const TOrvelDatabase& shown = state_.DisplayDatabase();
    if (shown.Count() > 0) {
        // Find gives a negative index when nothing matches, which max turns into row 0. A piece at
        // row 7 gives top 6 and so appears second; at row 0 both are 0 and it stays first.
        const int i = std::max(shown.Find(File, fileName), 0);
        const int top = std::max(i - 1, 0);
        OrvelListBox->SelectRow(i);
        // The selected row is shown second from the top.
        OrvelListBox->scrollTo(listModel_->index(top, 0), QAbstractItemView::PositionAtTop);
    }
    OrvelListBoxClick();
}

void TOrvelPlayerForm::RestoreDatabase()
{
    const std::string selected = SelectedFileName();
    // The whole catalogue in its own order: no filter, no sort.
    {
        // Blocked so that clear() does not run FilterEditChange, which would filter and select
        // once more before Restore.
        const QSignalBlocker quiet(FilterEdit);
        FilterEdit->clear();
    }
    state_.Restore();
    SelectByFileName(selected);
}

void TOrvelPlayerForm::SortDatabase(int column)
{
    const std::string selected = SelectedFileName();
    if (selected.empty())
        return;
    state_.SortByColumn(column);
    SelectByFileName(selected);
}

void TOrvelPlayerForm::FilterEditChange()
{
    // The piece the user chose stays chosen: selected while the filter
    // shows it, and again once the filter is cleared.
    const std::string chosen = state_.Chosen();
    state_.Filter(FilterEdit->text().toStdString());
    SelectByFileName(chosen);
    // SelectByFileName has just made its row the chosen one. If the filter hides the chosen piece
    // A and piece B comes first, B is selected and chosen; putting A back lets a cleared filter
    // find A again.
    state_.SetChosen(chosen);
}

void TOrvelPlayerForm::ReloadListRows()
{
    // The rows are replaced; the caller selects and shows a row itself.
    OrvelListBox->Quietly([this] { listModel_->ReloadRows(); });
    // An empty list says how to fill it, or why it is empty.
    if (state_.MasterDatabase().Count() == 0)
        OrvelListBox->SetEmptyText(
            QStringLiteral("The catalogue is empty. Fill it with Data > Update Orvel database ... (Ctrl+U)."));
    else if (state_.DisplayDatabase().Count() == 0)
        OrvelListBox->SetEmptyText(QStringLiteral("No piece holds what the find field holds."));
    else
        OrvelListBox->SetEmptyText(QString());
}

void TOrvelPlayerForm::ShowStatus(const QString& text, const QString& detail)
{
    StatusText->setText(text);
    StatusDetail->SetFullText(detail);
    StatusText->setToolTip(detail);
    // The last failure stays at hand after the line has cleared: in the
    // status bar's tooltip, and shown again by a click on the line.
    if (IsFailureText(text)) {
        lastFailure_ = {text, detail};
        statusBar()->setToolTip(QStringLiteral("Last failure: ") + text +
                                (detail.isEmpty() ? QString() : QStringLiteral("\n") + detail));
    }
    emit statusShown(text, detail);
    ClearStatusTimer->stop();
    ClearStatusTimer->start();
}

// By the contract of TFlowWindow the dialog starts the job; without a dialog it is started here,
// or the flow would wait for a finished that cannot come.
void TOrvelPlayerForm::ShowUpdateJob(TUpdateJob& job)
{
    if (dialogs_.downloadDatabase)
        dialogs_.downloadDatabase->Execute(job);
    else
        job.Start();
}

void TOrvelPlayerForm::ShowFetchJob(TFetchJob& job)
{
    if (dialogs_.downloadLzh)
        dialogs_.downloadLzh->Execute(job);
    else
        job.Start();
}

void TOrvelPlayerForm::ShowBackgroundJob(TJob& job, const QString& text)
{
    JobStatus->Run(job, text);
}

// open() returns at once, so the caller carries on and answer runs later from the event loop.
// Whatever is not Yes counts as No, including Esc. The name makes the box findable: closeEvent
// looks for the batch's question by it.
void TOrvelPlayerForm::Ask(const QString& name, const QString& question, std::function<void(bool yes)> answer,
                           bool yesByDefault)
{
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("OrvelPlayer"), question,
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(name);
    box->setDefaultButton(yesByDefault ? QMessageBox::Yes : QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A box can finish twice before it is gone (Y starts a delayed click,
    // Esc closes it meanwhile): the first answer is the user's.
    connect(box, &QMessageBox::finished, this,
            Reported([answer = std::move(answer)](int result) { answer(result == QMessageBox::Yes); }),
            Qt::SingleShotConnection);
    box->open();
}

void TOrvelPlayerForm::Tell(const QString& message, std::function<void()> closed)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("OrvelPlayer"), message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, Reported([closed = std::move(closed)] { closed(); }),
            Qt::SingleShotConnection);
    box->open();
}

void TOrvelPlayerForm::ReportError(const QString& message)
{
    ShowErrorReport(message);
}

// Selecting a row shows its folder by way of OrvelListBoxClick, so folder itself is used only when
// the piece is selected already or is not in the shown list.
void TOrvelPlayerForm::ShowPiece(const std::string& file, const QString& folder)
{
    // The pane always shows the selected row's folder.
    if (SelectedFileName() != file && state_.DisplayDatabase().Find(File, file) >= 0)
        SelectByFileName(file);
    else
        ShowFolder(folder);
}

// lastFailure_ is left alone, so a click on the emptied line can bring the failure back.
void TOrvelPlayerForm::ClearStatusTimerTimer()
{
    ClearStatusTimer->stop();
    StatusText->clear();
    StatusText->setToolTip(QString());
    StatusDetail->SetFullText(QString());
}

// Decides what a click means by the text then shown, so the texts are part of the logic: a batch
// result must begin with "Fetched " to open its failures. Once the line has cleared, only the last
// failure is left to show. The event is passed on afterwards in either case.
bool TOrvelPlayerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == statusBar() && event->type() == QEvent::MouseButtonRelease) {
        RunReported([this] {
            const QString shown = StatusText->text();
            if (shown == UpdateSucceededText() && !state_.NewPieces().empty()) {
                // "12 new pieces": which ones.
                ShowNewPieces();
            } else if (shown.startsWith(QLatin1String("Fetched ")) && !batchFlow_->Failures().empty()) {
                ShowBatchFailures();
            } else if (shown.isEmpty() && !lastFailure_.first.isEmpty()) {
                // A click on a cleared status line shows the last failure.
                StatusText->setText(lastFailure_.first);
                StatusDetail->SetFullText(lastFailure_.second);
                StatusText->setToolTip(lastFailure_.second);
                ClearStatusTimer->start();
            }
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TOrvelPlayerForm::OrvelHeaderControlSectionClick(int section)
{
    SortDatabase(section);
}

// ---------------------------------------------------------------------------
// The data directory pane

void TOrvelPlayerForm::ShowFolder(const QString& folder)
{
    // What an extraction killed midway left there is no file of the piece.
    if (!folder.isEmpty())
        RemoveStaleExtractionTemps(folder.toStdString());
    FileListBox->SetDirectory(QString());
    FileListBox->SetDirectory(folder);
    if (FileListBox->count() > 0)
        FileListBox->setCurrentRow(0);
    FileListBox->Click();
}

QString TOrvelPlayerForm::SelectedFile() const
{
    return FileListBox->FileName();
}

// Reached by a click and by each SelectByFileName, so this is where the choice follows the
// selection and the file pane follows the choice. An empty name clears both.
void TOrvelPlayerForm::OrvelListBoxClick()
{
    state_.SetChosen(SelectedFileName());
    // No row, no files: not those of whatever folder the program runs in.
    if (state_.Chosen().empty()) {
        ShowFolder(QString());
        return;
    }
    // Shown as it is: a piece's folder is made when something is extracted
    // into it, not when the selection passes over it.
    ShowFolder(MusicFolderFor(state_.Chosen()));
}

void TOrvelPlayerForm::FileListBoxChange()
{
    // Cleared before the tests, so a folder, a missing file or another kind of file leaves an
    // empty pane instead of the previous text.
    TextMemo->clear();
    const QString name = FileListBox->FileName();
    const QFileInfo info(name);
    if (name.isEmpty() || !info.isFile())
        return;
    const QString extension = info.suffix().toLower();
    if (extension == QLatin1String("mus") || extension == QLatin1String("txt") || extension == QLatin1String("htm") ||
        extension == QLatin1String("html")) {
        const std::string text = paneText_(name.toStdString());
        QString shown = FromUtf8(text);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        TextMemo->setPlainText(shown);
        TextMemo->moveCursor(QTextCursor::Start);
        TextMemo->ensureCursorVisible();
    }
}

// ---------------------------------------------------------------------------
// Commands

void TOrvelPlayerForm::QuitCommandClick()
{
    // Goes through closeEvent, so the command gets the same question and the same waiting as
    // closing the window by its frame.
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
        dialogs_.version->Execute(QStringLiteral("Version ") + QString::fromLatin1(ProgramVersion));
}

void TOrvelPlayerForm::SearchCommandClick()
{
    if (!dialogs_.search)
        return;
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

void TOrvelPlayerForm::OrvelListBoxKeyPress()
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

void TOrvelPlayerForm::FileListBoxKeyPress()
{
    PlayMusic();
}

void TOrvelPlayerForm::MuseOptionClick(int tag)
{
    // Exclusive or flips the one bit and keeps the others: options 5 with tag 1 become 7, and with
    // tag 2 they become 1.
    SetMuseOptions(museOptions_ ^ (1u << tag));
}

// ---------------------------------------------------------------------------
// The flows, one at a time

bool TOrvelPlayerForm::RefusedForTheBatch()
{
    // Also tells the user, through the status line, so callers put this test last, after those
    // that refuse silently. PlayMusic does not ask it, because playing is allowed beside a batch.
    if (!runner_->Background())
        return false;
    ShowStatus(BatchBusyText(batchFlow_->Where()));
    return true;
}

void TOrvelPlayerForm::ShowNewPieces()
{
    if (state_.NewPieces().empty()) {
        ShowStatus(QStringLiteral("The last update brought no new piece."));
        return;
    }
    // Chosen is saved because SelectByFileName overwrites it: the chosen piece need not be among
    // the new ones, and is put back at the end as in FilterEditChange.
    const std::string chosen = state_.Chosen();
    {
        const QSignalBlocker quiet(FilterEdit);
        FilterEdit->clear();
    }
    state_.ShowNewPieces();
    SelectByFileName(chosen);
    state_.SetChosen(chosen);
}

void TOrvelPlayerForm::FetchShownPieces()
{
    // Tested before RunInBackground, which would refuse as well but only by returning false, with
    // no word to the user and after the choice was taken.
    if (runner_->IsBusy() || RefusedForTheBatch())
        return;
    TakeChoice();
    runner_->RunInBackground(*batchFlow_, [this] { batchFlow_->Start(rankingBaseUrl_); });
}

void TOrvelPlayerForm::ShowBatchFailures()
{
    QStringList lines;
    for (const TBatchFailure& f : batchFlow_->Failures())
        lines << FromUtf8(f.file) + QStringLiteral(": ") + Reason(f.failure);
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("OrvelPlayer"),
                                QStringLiteral("These pieces were not fetched:"), QMessageBox::Close, this);
    box->setObjectName(QStringLiteral("BatchFailures"));
    // Lists at most 20 failures and counts the others: 23 give 20 lines and "... and 3 more",
    // exactly 20 give no such line. The detailed text holds the full list.
    box->setInformativeText(
        lines.mid(0, 20).join(QLatin1Char('\n')) +
        (lines.size() > 20 ? QStringLiteral("\n... and %L1 more").arg(lines.size() - 20) : QString()));
    box->setDetailedText(lines.join(QLatin1Char('\n')));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TOrvelPlayerForm::UpdateDatabase()
{
    if (RefusedForTheBatch())
        return;
    TakeChoice();
    // Run refuses by itself while a foreground flow runs and then does not call the lambda, so no
    // separate test is needed.
    runner_->Run(*updateFlow_, [this] { updateFlow_->Start(catalogueBaseUrl_); });
}

void TOrvelPlayerForm::OfferSiteSettings()
{
    auto* box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("OrvelPlayer"),
                        QStringLiteral("OrvelPlayer is still set to its demo site, %1, and nothing answers there.\n\n"
                                       "Set the address of the catalogue's site in Option > Site ...")
                            .arg(FromUtf8(DefaultSiteBaseUrl)),
                        QMessageBox::Close, this);
    box->setObjectName(QStringLiteral("SiteOffer"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* site = box->addButton(QStringLiteral("Site ..."), QMessageBox::AcceptRole);
    box->setDefaultButton(site);
    // The site button is no standard button, so it is told by clickedButton() and not by the
    // result. A flow may have started by the time the box is closed, in which case the settings
    // are not opened.
    connect(box, &QMessageBox::finished, this, Reported([this, box, site] {
                if (box->clickedButton() == site && !runner_->IsBusy())
                    SiteCommandClick();
            }),
            Qt::SingleShotConnection);
    box->open();
}

void TOrvelPlayerForm::DownloadMusic(bool force)
{
    // The piece is taken now: the user may select another row while the
    // fetch runs.
    const int row = SelectedRow();
    if (row < 0 || runner_->IsBusy() || RefusedForTheBatch())
        return;
    const TOrvelDBRecord& record = state_.DisplayDatabase().GetRecord(row);
    // Copies both fields into strings of their own, since record refers into the shown rows, which
    // can be replaced while the fetch runs.
    const TPiece piece{std::string(record.GetField(Number)), std::string(record.GetField(File))};
    TakeChoice();
    // Capturing by reference holds because Run calls the lambda before it returns and does not
    // keep it.
    runner_->Run(*fetchFlow_, [&] { fetchFlow_->Start(piece, force, rankingBaseUrl_); });
}

void TOrvelPlayerForm::ExtractMusic()
{
    if (RefusedForTheBatch())
        return;
    const std::string file = SelectedFileName();
    TakeChoice();
    runner_->Run(*extractFlow_, [&] { extractFlow_->Start(file); });
}

void TOrvelPlayerForm::PlayMusic()
{
    const QString score = SelectedFile();
    // Only a .mus file is played, in either case of letters, and other files are passed over in
    // silence, so a double click on a text does nothing.
    if (runner_->IsBusy() || score.isEmpty() ||
        QFileInfo(score).suffix().compare(QLatin1String("mus"), Qt::CaseInsensitive) != 0)
        return;
    // SelectMusePath is called only when musePath_ is no existing file; if it returns false the
    // play is given up. The lambda below reads musePath_ only after this.
    if (!QFileInfo(musePath_).isFile() && !SelectMusePath())
        return;
    TakeChoice();
    // The play flow ends as soon as Muse has started, so the foreground is free again while the
    // music plays and another score can be started.
    runner_->Run(*playFlow_, [&] { playFlow_->Start(score, musePath_, museOptions_); });
}

bool TPlayerFormSeam::Busy() const
{
    // IsBusy covers the foreground alone, so the background slot is asked as well.
    return form_.runner_->IsBusy() || form_.runner_->Background();
}

} // namespace orvel
