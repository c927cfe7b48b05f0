#include "app/forms/PlayerForm.h"

#include "base/atomic_file.h"
#include "base/ini_file.h"
#include "base/names.h"
#include "base/orvel_error.h"
#include "base/utf8_text.h"
#include "ui/data_dir_dialog.h"
#include "ui/error_report.h"
#include "ui/stored_position.h"
#include "ui/widgets.h"
#include "catalogue/forms/SearchDlg.h"
#include "update/forms/DlDataDlg.h"
#include "update/site_urls.h"
#include "fetch/forms/DlLzhDlg.h"
#include "fetch/unlha_archive.h"
#include "app/forms/SiteDlg.h"
#include "app/forms/VerDlg.h"
#include "app/forms/catalogue_list.h"
#include "app/forms/file_list_box.h"
#include "app/muse_command.h"
#include "app/muse_switches.h"
#include "app/pane_text.h"
#include "app/player_settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <unordered_set>

namespace orvel {

namespace {

QString WithTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The names of a folder's files, hidden ones included.
std::vector<std::string> FolderEntries(const QString& folder)
{
    std::vector<std::string> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        names.push_back(name.toStdString());
    return names;
}

void SetSplitterPosition(QSplitter* splitter, int position)
{
    position = std::max(position, 0);
    const int total = splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
    splitter->setSizes({position, std::max(total - position - splitter->handleWidth(), 1)});
}

int SplitterPosition(const QSplitter* splitter)
{
    return splitter->sizes().value(0);
}

} // namespace

TOrvelPlayerForm::TOrvelPlayerForm(QWidget* parent) : QMainWindow(parent)
{
    CreateComponents();
    CreateMenus();
    FormCreate();
}

TOrvelPlayerForm::~TOrvelPlayerForm() = default;

QString TOrvelPlayerForm::DefaultMusePath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Program Files\\Muse\\muse.exe");
#else
    // Muse is a Windows program: its usual place inside the Wine prefix.
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = QDir::homePath() + QStringLiteral("/.wine");
    return prefix + QStringLiteral("/drive_c/Program Files/Muse/muse.exe");
#endif
}

void TOrvelPlayerForm::CreateComponents()
{
    setObjectName(QStringLiteral("OrvelPlayerForm"));
    setWindowTitle(QStringLiteral("OrvelPlayer"));
    resize(800, 600);

    VerticalPairSplitter = new QSplitter(Qt::Vertical, this);
    VerticalPairSplitter->setObjectName(QStringLiteral("VerticalPairSplitter"));
    OrvelListBox = new TOrvelListBox(VerticalPairSplitter);
    OrvelListBox->setObjectName(QStringLiteral("OrvelListBox"));
    listModel_ = new TCatalogueListModel(DisplayDatabase, this);
    OrvelListBox->setModel(listModel_);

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
    // A label rather than a temporary message, which menus clear on hover.
    StatusText = new QLabel(statusBar());
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(StatusText);
    StatusReason = new QLabel(statusBar());
    StatusReason->setObjectName(QStringLiteral("StatusReason"));
    StatusReason->setTextFormat(Qt::PlainText);
    StatusReason->setForegroundRole(QPalette::PlaceholderText);
    statusBar()->addWidget(StatusReason, 1);

    StartTimer = MakeTimer(this, "StartTimer", 100, true);
    connect(StartTimer, &QTimer::timeout, this, &TOrvelPlayerForm::StartTimerTimer);

    ClearStatusTimer = MakeTimer(this, "ClearStatusTimer", 10000, true);
    connect(ClearStatusTimer, &QTimer::timeout, this, &TOrvelPlayerForm::ClearStatusTimerTimer);

    DataDirDialog = new TDataDirDialog(this, QStringLiteral("Select Muse Data Directory"));
    DataDirDialog->setObjectName(QStringLiteral("DataDirDialog"));

    MusePathDialog = new QFileDialog(this, QStringLiteral("Select Muse Executable"));
    MusePathDialog->setObjectName(QStringLiteral("MusePathDialog"));
    MusePathDialog->setOption(QFileDialog::DontUseNativeDialog);
    MusePathDialog->setFileMode(QFileDialog::ExistingFile);
    MusePathDialog->setViewMode(QFileDialog::Detail);

    connect(OrvelListBox->header(), &QHeaderView::sectionClicked, this,
            &TOrvelPlayerForm::OrvelHeaderControlSectionClick);
    connect(OrvelListBox, &TOrvelListBox::rowClicked, this, &TOrvelPlayerForm::OrvelListBoxClick);
    connect(OrvelListBox, &QAbstractItemView::doubleClicked, this, &TOrvelPlayerForm::OrvelListBoxDblClick);
    connect(OrvelListBox, &TOrvelListBox::enterPressed, this, &TOrvelPlayerForm::OrvelListBoxKeyPress);
    connect(FileListBox, &TFileListBox::fileChanged, this, &TOrvelPlayerForm::FileListBoxChange);
    connect(FileListBox, &QListWidget::itemDoubleClicked, this, &TOrvelPlayerForm::FileListBoxDblClick);
    connect(FileListBox, &TFileListBox::enterPressed, this, &TOrvelPlayerForm::FileListBoxKeyPress);
}

void TOrvelPlayerForm::CreateMenus()
{
    menuBar()->setObjectName(QStringLiteral("OrvelPlayerMainMenu"));
    auto addMenu = [this](const char* name, const char* caption) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(caption));
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    auto addItem = [this](QMenu* menu, const char* name, const char* caption, QKeySequence shortcut,
                          void (TOrvelPlayerForm::*handler)()) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    auto addBar = [](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); };

    QMenu* fileMenu = addMenu("FileMenu", "File");
    QuitCommand = addItem(fileMenu, "QuitCommand", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q),
                          &TOrvelPlayerForm::QuitCommandClick);

    QMenu* dataMenu = addMenu("DataMenu", "Data");
    UpdateDatabaseCommand = addItem(dataMenu, "UpdateDatabaseCommand", "Update Orvel database ...",
                                    QKeySequence(Qt::CTRL | Qt::Key_U), &TOrvelPlayerForm::UpdateDatabaseCommandClick);
    addBar(dataMenu, "Bar1");
    SearchCommand = addItem(dataMenu, "SearchCommand", "Search ...", QKeySequence(Qt::CTRL | Qt::Key_S),
                            &TOrvelPlayerForm::SearchCommandClick);
    RestoreDatabaseCommand =
        addItem(dataMenu, "RestoreDatabaseCommand", "Restore database", QKeySequence(Qt::CTRL | Qt::Key_R),
                &TOrvelPlayerForm::RestoreDatabaseCommandClick);
    addBar(dataMenu, "Bar2");
    ForceDownloadCommand = addItem(dataMenu, "ForceDownloadCommand", "Force download this music again", {},
                                   &TOrvelPlayerForm::ForceDownloadCommandClick);
    ForceExtractCommand = addItem(dataMenu, "ForceExtractCommand", "Force extract this music", {},
                                  &TOrvelPlayerForm::ForceExtractCommandClick);

    QMenu* playMenu = addMenu("PlayMenu", "Play");
    PlayCommand = addItem(playMenu, "PlayCommand", "Play ...", QKeySequence(Qt::CTRL | Qt::Key_M),
                          &TOrvelPlayerForm::PlayCommandClick);

    QMenu* optionMenu = addMenu("OptionMenu", "Option");
    MusePathCommand =
        addItem(optionMenu, "MusePathCommand", "Muse path ...", {}, &TOrvelPlayerForm::MusePathCommandClick);
    MuseOptionsMenu = optionMenu->addMenu(QStringLiteral("Muse options"));
    MuseOptionsMenu->setObjectName(QStringLiteral("MuseOptionsMenu"));
    // The site the program talks to, chosen in the window.
    SiteCommand = addItem(optionMenu, "SiteCommand", "Site ...", {}, &TOrvelPlayerForm::SiteCommandClick);

    QMenu* helpMenu = addMenu("HelpMenu", "Help");
    VersionCommand = addItem(helpMenu, "VersionCommand", "Version ...", {}, &TOrvelPlayerForm::VersionCommandClick);

    // The pop-up items share their handlers with the main menu. Their
    // shortcuts are shown but live only while the pop-up is open, so each
    // shortcut runs its command once.
    OrvelListBoxPopupMenu = new QMenu(this);
    OrvelListBoxPopupMenu->setObjectName(QStringLiteral("OrvelListBoxPopupMenu"));
    DownloadAndExtractPopupCommand =
        addItem(OrvelListBoxPopupMenu, "DownloadAndExtractPopupCommand", "Download and Extract this music", {},
                &TOrvelPlayerForm::OrvelListBoxDblClick);
    addBar(OrvelListBoxPopupMenu, "BarPopup1");
    SearchPopupCommand = addItem(OrvelListBoxPopupMenu, "SearchPopupCommand", "Search ...",
                                 QKeySequence(Qt::CTRL | Qt::Key_S), &TOrvelPlayerForm::SearchCommandClick);
    RestoreDatabasePopupCommand =
        addItem(OrvelListBoxPopupMenu, "RestoreDatabasePopupCommand", "Restore database",
                QKeySequence(Qt::CTRL | Qt::Key_R), &TOrvelPlayerForm::RestoreDatabaseCommandClick);
    addBar(OrvelListBoxPopupMenu, "BarPopup2");
    ForceDownloadPopupCommand =
        addItem(OrvelListBoxPopupMenu, "ForceDownloadPopupCommand", "Force download this music again", {},
                &TOrvelPlayerForm::ForceDownloadCommandClick);
    ForceExtractPopupCommand = addItem(OrvelListBoxPopupMenu, "ForceExtractPopupCommand", "Force extract this music",
                                       {}, &TOrvelPlayerForm::ForceExtractCommandClick);

    FileListBoxPopupMenu = new QMenu(this);
    FileListBoxPopupMenu->setObjectName(QStringLiteral("FileListBoxPopupMenu"));
    PlayPopupCommand = addItem(FileListBoxPopupMenu, "PlayPopupCommand", "Play ...", QKeySequence(Qt::CTRL | Qt::Key_M),
                               &TOrvelPlayerForm::PlayCommandClick);

    for (QAction* action : OrvelListBoxPopupMenu->actions())
        action->setShortcutContext(Qt::WidgetShortcut);
    for (QAction* action : FileListBoxPopupMenu->actions())
        action->setShortcutContext(Qt::WidgetShortcut);

    OrvelListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(OrvelListBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { OrvelListBoxPopupMenu->popup(OrvelListBox->viewport()->mapToGlobal(pos)); });
    FileListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FileListBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FileListBoxPopupMenu->popup(FileListBox->viewport()->mapToGlobal(pos)); });
}

void TOrvelPlayerForm::CreateMuseOptionsMenu()
{
    for (int i = 0; i < static_cast<int>(MuseOptionTable.size()); ++i) {
        auto* item = new QAction(FromUtf8(MuseOptionTable[static_cast<std::size_t>(i)].caption), this);
        item->setObjectName(QStringLiteral("MuseOption%1").arg(i));
        item->setCheckable(true);
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] { MuseOptionClick(i); });
        MuseOptionsMenu->addAction(item);
        MuseOptionItems[static_cast<std::size_t>(i)] = item;
    }
}

void TOrvelPlayerForm::CreateHeaderSections()
{
    // The captions and alignments come from the list model; here the widths.
    for (int c = 0; c < ColumnCount; ++c)
        SetHeaderWidth(c, DefaultHeaderWidths[static_cast<std::size_t>(c)]);
}

// ---------------------------------------------------------------------------
// Start-up, settings and shut-down

void TOrvelPlayerForm::FormCreate()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    ConfigDir = base.isEmpty() ? QCoreApplication::applicationDirPath() : base + QLatin1Char('/') + programName;
    QDir().mkpath(ConfigDir);
    ConfigDir = WithTrailingSlash(ConfigDir);

    SetIniFileName((ConfigDir + QStringLiteral("orvelplayer.ini")).toStdString());
    DatabaseFileName = ConfigDir + QStringLiteral("orveldatabase.csv");

    CreateMuseOptionsMenu();
    CreateHeaderSections();
    LoadSettings();

    if (DataDir.isEmpty() || !QFileInfo(DataDir).isDir()) {
        DataDirDialog->Propose(TDataDirDialog::StartFolder(), QStringLiteral("OrvelPlayer"));
        if (DataDirDialog->exec() != QDialog::Accepted) {
            // No data directory, no program: end without showing the window.
            startupCancelled_ = true;
            close();
            return;
        }
        DataDir = WithTrailingSlash(DataDirDialog->ChosenFolder());
        // Kept at once: the choice must not hang on a clean shut-down.
        TPlayerSettings settings;
        settings.dataDir = DataDir.toStdString();
        TIniFile ini(IniFileName());
        WriteSettingsOfSection(ini, settings, "orvelplayer");
        ini.UpdateFile();
    }
    DataDir = WithTrailingSlash(DataDir);
    LzhDir = DataDir + QStringLiteral("lzh/");
    MusDir = DataDir + QStringLiteral("mus/");
    QDir().mkdir(LzhDir);
    QDir().mkdir(MusDir);

    MusePathDialog->setNameFilter(QStringLiteral("Muse executable (muse.exe)"));
    if (!QFileInfo(MusePath).isFile() && QFileInfo(DefaultMusePath()).isFile())
        SetMusePath(DefaultMusePath());
    if (!QFileInfo(MusePath).isFile())
        SelectMusePath();

    SortColumn = 0;
    SortAscending = false;
    OrvelListBox->setFocus();
    SearchCommand->setEnabled(false);
    SearchPopupCommand->setEnabled(false);
    StartTimer->start();
}

void TOrvelPlayerForm::LoadSettings()
{
    const TIniFile ini(IniFileName());
    if (ini.ReadFailed())
        ShowErrorReport(FromUtf8(ini.ReadErrorMessage()));
    TPlayerSettings settings;
    // Without a stored size the window keeps the one it has.
    settings.height = height();
    settings.width = width();
    ReadPlayerSettings(ini, settings);

    switch (settings.windowState) {
    case 1: setWindowState(Qt::WindowMinimized); break;
    case 2: setWindowState(Qt::WindowMaximized); break;
    default: setWindowState(Qt::WindowNoState); break; // unknown states open normally
    }
    resize(width(), settings.height);
    move(ReachablePosition(QRect(settings.left, settings.top, settings.width, settings.height)));
    resize(settings.width, height());
    DataDir = FromUtf8(settings.dataDir);
    SetMusePath(FromUtf8(settings.musePath));
    SetMuseOptions(static_cast<std::uint32_t>(settings.museOptions));
    for (int i = 0; i < ColumnCount; ++i)
        SetHeaderWidth(i, settings.headerWidths[static_cast<std::size_t>(i)]);
    loadedVerticalPosition_ = settings.verticalPosition;
    loadedHorizontalPosition_ = settings.horizontalPosition;
    SetSplitterPosition(VerticalPairSplitter, loadedVerticalPosition_);
    SetSplitterPosition(HorizontalPairSplitter, loadedHorizontalPosition_);
    SavedFileName = settings.selectedFileName;
    CatalogueBaseUrl = settings.catalogueBaseUrl;
    RankingBaseUrl = settings.rankingBaseUrl;
}

void TOrvelPlayerForm::SaveSettings()
{
    TPlayerSettings settings;
    settings.height = height();
    settings.left = x();
    settings.top = y();
    settings.width = width();
    settings.windowState = (windowState() & Qt::WindowMaximized) ? 2 : 0;
    settings.dataDir = DataDir.toStdString();
    settings.musePath = MusePath.toStdString();
    settings.museOptions = static_cast<int>(MuseOptions);
    for (int i = 0; i < ColumnCount; ++i)
        settings.headerWidths[static_cast<std::size_t>(i)] = GetHeaderWidth(i);
    // Splitters that were never laid out on screen have no real position:
    // what was read is written back.
    settings.verticalPosition = shown_ ? SplitterPosition(VerticalPairSplitter) : loadedVerticalPosition_;
    settings.horizontalPosition = shown_ ? SplitterPosition(HorizontalPairSplitter) : loadedHorizontalPosition_;
    settings.selectedFileName = SelectedFileName();
    settings.catalogueBaseUrl = CatalogueBaseUrl;
    settings.rankingBaseUrl = RankingBaseUrl;

    TIniFile ini(IniFileName());
    // A window closed while minimized keeps the state it had before.
    WritePlayerSettings(ini, settings, !(windowState() & Qt::WindowMinimized));
    ini.UpdateFile();
}

void TOrvelPlayerForm::FormDestroy()
{
    SaveSettings();
}

void TOrvelPlayerForm::StartTimerTimer()
{
    StartTimer->stop();
    ReportUnusableSite();
    LoadDatabase();
}

void TOrvelPlayerForm::ReportUnusableSite()
{
    // A hand-edited address is kept as it is, and not used until the user
    // sets a good one.
    QStringList problems;
    for (const std::string* url : {&CatalogueBaseUrl, &RankingBaseUrl}) {
        if (url == &RankingBaseUrl && RankingBaseUrl == CatalogueBaseUrl)
            break;
        QString problem = FromUtf8(UnusableSiteAddress(*url, " in orvelplayer.ini"));
        if (!problem.isEmpty())
            problems << problem.replace(0, 1, problem[0].toUpper()) + QStringLiteral("; set it in Option > Site ...");
    }
    if (problems.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("OrvelPlayer"), problems.join(QStringLiteral("\n\n")),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("UnusableSiteReport"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString TOrvelPlayerForm::SiteProblem(const std::string& url)
{
    const std::string problem = UnusableSiteAddress(url);
    return problem.empty() ? QString() : FromUtf8(problem) + QStringLiteral("; set it in Option > Site ...");
}

void TOrvelPlayerForm::LoadDatabase()
{
    if (QFileInfo(DatabaseFileName).isFile())
        MasterDatabase.LoadFromFile(DatabaseFileName.toStdString());

    // One look at the archive folder instead of one per record; saves that
    // were killed midway left temporary files there and beside the
    // catalogue and the settings, which are removed now.
    const std::vector<std::string> lzh = FolderEntries(LzhDir);
    RemoveStaleTemporaries(LzhDir.toStdString(), lzh, {});
    RemoveStaleTemporaries(ConfigDir.toStdString(), FolderEntries(ConfigDir), {"orvelplayer.ini", "orveldatabase.csv"});
    RemoveStaleTemporaries(DataDir.toStdString(), FolderEntries(DataDir), {"orveldatabase.csv"});
    MasterDatabase.CorrectMarks(std::unordered_set<std::string>(lzh.begin(), lzh.end()));
    RestoreDatabase();
    SelectByFileName(SavedFileName);
}

void TOrvelPlayerForm::SetMusePath(const QString& path)
{
    if (path == MusePath)
        return;
    MusePath = path;
    const QFileInfo info(path);
    MusePathDialog->setDirectory(info.path());
    MusePathDialog->selectFile(info.fileName());
}

bool TOrvelPlayerForm::SelectMusePath()
{
    if (MusePathDialog->exec() == QDialog::Accepted && !MusePathDialog->selectedFiles().isEmpty()) {
        SetMusePath(MusePathDialog->selectedFiles().first());
        return true;
    }
    return QFileInfo(MusePath).isFile();
}

void TOrvelPlayerForm::SetMuseOptions(std::uint32_t value)
{
    if (value == MuseOptions)
        return;
    MuseOptions = value;
    for (std::size_t i = 0; i < MuseOptionItems.size(); ++i)
        if (MuseOptionItems[i])
            MuseOptionItems[i]->setChecked((value >> i) & 1u);
}

void TOrvelPlayerForm::MuseOptionClick(int tag)
{
    SetMuseOptions(MuseOptions ^ (1u << tag));
}

// ---------------------------------------------------------------------------
// The catalogue list

int TOrvelPlayerForm::GetHeaderWidth(int index) const
{
    return OrvelListBox->header()->sectionSize(index);
}

void TOrvelPlayerForm::SetHeaderWidth(int index, int width)
{
    OrvelListBox->header()->resizeSection(index, std::clamp(width, 0, 10000));
}

std::string TOrvelPlayerForm::SelectedFileName() const
{
    const int i = OrvelListBox->SelectedIndex();
    if (i < 0 || i >= DisplayDatabase.Count())
        return {};
    return std::string(DisplayDatabase.GetRecord(i).GetField(File));
}

void TOrvelPlayerForm::SelectByFileName(const std::string& fileName)
{
    if (DisplayDatabase.Count() > 0) {
        const int i = std::max(DisplayDatabase.Find(File, fileName), 0);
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
    DisplayDatabase.Assign(MasterDatabase);
    ReloadListRows();
    SelectByFileName(selected);
    SortAscending = false;
}

void TOrvelPlayerForm::SortDatabase(int column)
{
    const std::string selected = SelectedFileName();
    if (selected.empty())
        return;
    SortAscending = column == SortColumn ? !SortAscending : true;
    SortColumn = column;
    DisplayDatabase.Sort(ListColumns[static_cast<std::size_t>(column)].field, SortAscending);
    ReloadListRows();
    OrvelListBox->viewport()->repaint();
    SelectByFileName(selected);
}

void TOrvelPlayerForm::ReloadListRows()
{
    // The rows are replaced; the caller selects and shows a row itself.
    OrvelListBox->Quietly([this] { listModel_->ReloadRows(); });
}

void TOrvelPlayerForm::SetRecordStatus(const std::string& fileName, int status)
{
    const std::string_view mark = StateMarks.at(static_cast<std::size_t>(status));
    if (const int i = MasterDatabase.Find(File, fileName); i >= 0)
        MasterDatabase.GetRecord(i).SetField(State, mark);
    if (const int j = DisplayDatabase.Find(File, fileName); j >= 0) {
        DisplayDatabase.GetRecord(j).SetField(State, mark);
        listModel_->RowChanged(j);
    }
}

void TOrvelPlayerForm::ShowStatus(const QString& text, const QString& reason)
{
    StatusText->setText(text);
    StatusReason->setText(reason.isEmpty() ? QString() : QStringLiteral("Reason: ") + reason);
    StatusText->setToolTip(reason);
    emit statusShown(text, reason);
    // Painted before the caller goes on with a long operation.
    QCoreApplication::processEvents();
    ClearStatusTimer->stop();
    ClearStatusTimer->start();
}

void TOrvelPlayerForm::ClearStatusTimerTimer()
{
    ClearStatusTimer->stop();
    StatusText->clear();
    StatusText->setToolTip(QString());
    StatusReason->clear();
}

void TOrvelPlayerForm::OrvelHeaderControlSectionClick(int section)
{
    SortDatabase(section);
}

// ---------------------------------------------------------------------------
// The data directory pane

QString TOrvelPlayerForm::MusicFolderFor(const std::string& fileName) const
{
    if (fileName.empty())
        return QStringLiteral(".");
    // A name from the web site never leads out of the music folder.
    const std::string folder = PieceFolderName(fileName);
    return folder.empty() ? QStringLiteral(".") : MusDir + FromUtf8(folder);
}

void TOrvelPlayerForm::ShowFolder(const QString& folder)
{
    FileListBox->SetDirectory(QString());
    FileListBox->SetDirectory(folder);
    if (FileListBox->count() > 0)
        FileListBox->setCurrentRow(0);
    FileListBox->Click();
}

void TOrvelPlayerForm::OrvelListBoxClick()
{
    const QString folder = MusicFolderFor(SelectedFileName());
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    ShowFolder(folder);
}

void TOrvelPlayerForm::FileListBoxChange()
{
    TextMemo->clear();
    const QString name = FileListBox->FileName();
    const QFileInfo info(name);
    if (name.isEmpty() || !info.isFile())
        return;
    const QString extension = info.suffix().toLower();
    if (extension == QLatin1String("mus") || extension == QLatin1String("txt") || extension == QLatin1String("htm") ||
        extension == QLatin1String("html")) {
        const std::string text = PaneText(name.toStdString());
        QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        TextMemo->setPlainText(shown);
        TextMemo->moveCursor(QTextCursor::Start);
        TextMemo->ensureCursorVisible();
    }
}

// ---------------------------------------------------------------------------
// Flows

TOrvelPlayerForm::TFlowScope::TFlowScope(TOrvelPlayerForm& form) : form_(form)
{
    form_.flowRunning_ = true;
}

TOrvelPlayerForm::TFlowScope::~TFlowScope()
{
    form_.flowRunning_ = false;
    if (form_.closeAfterFlow_) {
        form_.closeAfterFlow_ = false;
        QTimer::singleShot(0, &form_, &QWidget::close);
    }
}

void TOrvelPlayerForm::showEvent(QShowEvent* event)
{
    shown_ = true;
    QMainWindow::showEvent(event);
}

void TOrvelPlayerForm::closeEvent(QCloseEvent* event)
{
    if (flowRunning_) {
        closeAfterFlow_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---------------------------------------------------------------------------
// Commands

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

void TOrvelPlayerForm::SiteCommandClick()
{
    if (!dialogs_.site || !dialogs_.site->Execute(CatalogueBaseUrl, RankingBaseUrl))
        return;
    // Used by the next update or fetch, and saved at once.
    CatalogueBaseUrl = dialogs_.site->CatalogueBaseUrl;
    RankingBaseUrl = dialogs_.site->RankingBaseUrl;
    TPlayerSettings settings;
    settings.catalogueBaseUrl = CatalogueBaseUrl;
    settings.rankingBaseUrl = RankingBaseUrl;
    TIniFile ini(IniFileName());
    WriteSettingsOfSection(ini, settings, "Site");
    if (!ini.UpdateFile())
        ShowStatus(QStringLiteral("The site is used until the program ends; it is not saved, as the settings file "
                                  "could not be read."));
}

void TOrvelPlayerForm::VersionCommandClick()
{
    if (dialogs_.version)
        dialogs_.version->Execute(QStringLiteral("Version 0.9.3"));
}

void TOrvelPlayerForm::SearchCommandClick()
{
    if (!dialogs_.search)
        return;
    const std::string selected = SelectedFileName();
    if (dialogs_.search->Execute(DisplayDatabase, MasterDatabase)) {
        ReloadListRows();
        SelectByFileName(selected);
        SortAscending = false;
    }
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

void TOrvelPlayerForm::UpdateDatabase()
{
    if (FlowRunning())
        return;
    const TFlowScope flow(*this);
    const QString failed = QStringLiteral("Update Orvel database !!! FAILED !!!.");
    if (const QString problem = SiteProblem(CatalogueBaseUrl); !problem.isEmpty()) {
        ShowStatus(failed, problem);
        return;
    }
    ShowStatus(QStringLiteral("Updateing orvel database ..."));
    TDownloadDatabaseDialog* dialog = dialogs_.downloadDatabase;
    if (dialog)
        dialog->CatalogueBaseUrl = CatalogueBaseUrl;
    if (!dialog || !dialog->Execute()) {
        ShowStatus(failed, dialog ? dialog->FailureReason() : QString());
        return;
    }
    ShowStatus(QStringLiteral("Now processing data. Wait for a while, please."));
    TOrvelDatabase& downloaded = dialog->DownloadedDatabase;
    downloaded.MergeStates(MasterDatabase);
    // A site that lost most of its pages would take most of the catalogue
    // with it: the user decides.
    const int kept = MasterDatabase.Count();
    if (2LL * downloaded.Count() < kept && !ReplaceWithSmallerCatalogue(downloaded.Count(), kept)) {
        ShowStatus(failed, QStringLiteral("you kept your catalogue of %L1 pieces").arg(kept));
        return;
    }
    MasterDatabase.Assign(downloaded);
    // Both copies get the same bytes, each replaced atomically.
    const std::string text = MasterDatabase.ToText();
    WriteFileAtomically(DatabaseFileName.toStdString(), text);
    WriteFileAtomically((DataDir + QStringLiteral("orveldatabase.csv")).toStdString(), text);
    RestoreDatabase();
    ShowStatus(QStringLiteral("Update Orvel database success."));
}

bool TOrvelPlayerForm::ReplaceWithSmallerCatalogue(int newCount, int currentCount)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("OrvelPlayer"),
                    QStringLiteral("The site's listing gives a catalogue of %L1 pieces; yours holds %L2.\n\n"
                                   "A site that lost most of its pages answers so. Replace your catalogue with it?")
                        .arg(newCount)
                        .arg(currentCount),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("ReplaceCatalogueQuestion"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TOrvelPlayerForm::DownloadMusic(bool force)
{
    if (FlowRunning())
        return;
    const TFlowScope flow(*this);
    // The piece is taken now: the user may select another row while the
    // download runs.
    const int row = OrvelListBox->SelectedIndex();
    if (row < 0 || row >= DisplayDatabase.Count())
        return;
    const TOrvelDBRecord& record = DisplayDatabase.GetRecord(row);
    const std::string number(record.GetField(Number));
    const std::string file(record.GetField(File));
    const QString failed = QStringLiteral("Download %1 !!! FAILED !!!.").arg(FromUtf8(file));
    // The name comes from the web site: it must name a file in the archive
    // folder and nothing else.
    if (!IsPlainName(file)) {
        ShowStatus(failed);
        return;
    }
    const QString archive = LzhDir + FromUtf8(file);
    if (!force && QFileInfo(archive).isFile())
        return;
    if (const QString problem = SiteProblem(RankingBaseUrl); !problem.isEmpty()) {
        ShowStatus(failed, problem);
        return;
    }

    ShowStatus(QStringLiteral("Downloading Muse data file ..."));
    SetRecordStatus(file, StateDownloading);
    // However the fetch ends, also by an error, the mark says what is on
    // disk: "+" while an archive is there (a failed force download keeps
    // the old one), "" when none is.
    struct MarkFromDisk {
        TOrvelPlayerForm& form;
        const std::string& file;
        const QString& archive;
        ~MarkFromDisk() { form.SetRecordStatus(file, QFileInfo(archive).isFile() ? StateDownloaded : StateNone); }
    } markFromDisk{*this, file, archive};
    TDownloadLzhDialog* dialog = dialogs_.downloadLzh;
    if (!dialog) {
        ShowStatus(failed);
        return;
    }
    struct ReleaseStream {
        TDownloadLzhDialog& dialog;
        ~ReleaseStream() { dialog.Stream.Clear(); }
    } releaseStream{*dialog};
    dialog->RankingBaseUrl = RankingBaseUrl;
    if (!dialog->Execute(number, file)) {
        ShowStatus(failed, dialog->FailureReason());
        return;
    }
    try {
        // Replaced atomically: a failed save keeps the archive that was there.
        dialog->Stream.SaveToFile(archive.toStdString());
    } catch (const OrvelError& e) {
        ShowStatus(failed, QStringLiteral("cannot write %1: %2").arg(FromUtf8(file), FromUtf8(e.Reason())));
        return;
    }
    dialog->Stream.Clear();
    ShowStatus(QStringLiteral("Download %1 success.").arg(FromUtf8(file)));
    SetRecordStatus(file, StateDownloaded);
    ExtractPiece(file);
}

void TOrvelPlayerForm::ExtractMusic()
{
    if (FlowRunning())
        return;
    const TFlowScope flow(*this);
    ExtractPiece(SelectedFileName());
}

void TOrvelPlayerForm::ExtractPiece(const std::string& file)
{
    if (file.empty() || !IsPlainName(file))
        return;
    const QString archive = LzhDir + FromUtf8(file);
    if (!QFileInfo(archive).isFile())
        return;
    const QString folder = MusicFolderFor(file);
    const bool safeFolder = folder != QStringLiteral(".");
    if (safeFolder && !QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    if (!safeFolder || !ExtractArchive(archive.toStdString(), folder.toStdString()))
        ShowStatus(QStringLiteral("Extract %1 !!! FAILED !!!.").arg(FromUtf8(file)));
    // The piece's folder is shown with its row selected, also when the user
    // moved to another row meanwhile: the pane always shows the selected
    // row's folder, and this is the piece the user asked for.
    if (SelectedFileName() != file) {
        if (const int row = DisplayDatabase.Find(File, file); row >= 0) {
            OrvelListBox->SelectRow(row);
            OrvelListBox->scrollTo(listModel_->index(row, 0));
        }
    }
    ShowFolder(folder);
}

void TOrvelPlayerForm::PlayMusic()
{
    if (FlowRunning())
        return;
    const TFlowScope flow(*this);
    const QString score = FileListBox->FileName();
    const QFileInfo info(score);
    if (score.isEmpty() || info.suffix().compare(QLatin1String("mus"), Qt::CaseInsensitive) != 0)
        return;
    if (!QFileInfo(MusePath).isFile() && !SelectMusePath())
        return;
    const TMuseLaunch launch = MuseLaunchFor(MusePath, MuseOptions, score, FindWine(), JapaneseUtf8Locale());
    if (!launch.problem.isEmpty()) {
        ShowStatus(QStringLiteral("Cannot play %1: %2.").arg(info.fileName(), launch.problem));
        return;
    }
    ShowStatus(QStringLiteral("Playing %1 ...").arg(info.fileName()));
    // Started on its own, without a shell, and never waited for.
    QProcess process;
    process.setProgram(launch.program);
    process.setArguments(launch.arguments);
    if (!launch.locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), launch.locale);
        process.setProcessEnvironment(environment);
    }
    if (!process.startDetached())
        throw OrvelError(
            QStringLiteral("Unable to run \"%1\": %2")
                .arg(QString::fromStdString(MuseCommandLine(MusePath.toStdString(), MuseOptions, score.toStdString())),
                     process.errorString())
                .toStdString());
}

} // namespace orvel
