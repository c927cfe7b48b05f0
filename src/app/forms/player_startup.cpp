// The main window's start-up, settings and shut-down.

#include "app/forms/PlayerForm.h"

#include "app/forms/SiteDlg.h"
#include "app/forms/catalogue_list.h"
#include "app/forms/player_menus.h"
#include "app/player_settings.h"
#include "base/ini_file.h"
#include "base/utf8_text.h"
#include "catalogue/site_urls.h"
#include "net/transfer.h"
#include "ui/data_dir_dialog.h"
#include "ui/error_report.h"
#include "ui/stored_position.h"
#include "ui/widgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace orvel {

namespace {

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

QString TOrvelPlayerForm::DefaultMusePath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Program Files\\Muse\\muse.exe");
#else
    // Muse is a Windows program: its usual place inside the Wine prefix,
    // where a 32-bit installer in a 64-bit prefix puts it, or else where a
    // 32-bit prefix has it.
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = QDir::homePath() + QStringLiteral("/.wine");
    const QString x86 = prefix + QStringLiteral("/drive_c/Program Files (x86)/Muse/muse.exe");
    const QString plain = prefix + QStringLiteral("/drive_c/Program Files/Muse/muse.exe");
    return QFileInfo(x86).isFile() && !QFileInfo(plain).isFile() ? x86 : plain;
#endif
}

void TOrvelPlayerForm::FormCreate()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString configDir =
        base.isEmpty() ? QCoreApplication::applicationDirPath() : base + QLatin1Char('/') + programName;
    QDir().mkpath(configDir);
    state_.SetConfigDir(configDir);
    SetIniFileName(state_.IniFileName().toStdString());

    QString dataDir = LoadSettings();
    const bool asked = dataDir.isEmpty() || !QFileInfo(dataDir).isDir();
    if (asked) {
        // Made only when used, as the Muse dialog: Qt's file dialog writes
        // its own settings file (~/.config/QtProject.conf) when it goes.
        TDataDirDialog dialog(this, QStringLiteral("Select Muse Data Directory"));
        dialog.setObjectName(QStringLiteral("DataDirDialog"));
        AddExplanation(dialog, QStringLiteral("OrvelPlayer keeps in this folder the archives it downloads (in lzh) "
                                              "and the pieces it extracts from them (in mus). Cancel ends "
                                              "OrvelPlayer; it asks again at its next start."));
        dialog.Propose(TDataDirDialog::StartFolder(), QStringLiteral("OrvelPlayer"));
        if (dialog.exec() != QDialog::Accepted) {
            // No data directory, no program: end without showing the window.
            startupCancelled_ = true;
            close();
            return;
        }
        dataDir = dialog.ChosenFolder();
    }
    state_.SetDataDir(dataDir);
    if (asked) {
        // Kept at once: the choice must not hang on a clean shut-down.
        TPlayerSettings settings;
        settings.dataDir = state_.DataDir().toStdString();
        TIniFile ini(IniFileName());
        WriteSettingsOfSection(ini, settings, "orvelplayer");
        ini.UpdateFile();
    }

    if (!QFileInfo(musePath_).isFile() && QFileInfo(DefaultMusePath()).isFile())
        SetMusePath(DefaultMusePath());
    if (!QFileInfo(musePath_).isFile())
        SelectMusePath();

    OrvelListBox->setFocus();
    UpdateCommands();
    StartTimer->start();
}

QString TOrvelPlayerForm::LoadSettings()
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
    SetMusePath(FromUtf8(settings.musePath));
    SetMuseOptions(static_cast<std::uint32_t>(settings.museOptions));
    for (int i = 0; i < ColumnCount; ++i)
        SetHeaderWidth(i, settings.headerWidths[static_cast<std::size_t>(i)]);
    loadedVerticalPosition_ = settings.verticalPosition;
    loadedHorizontalPosition_ = settings.horizontalPosition;
    SetSplitterPosition(VerticalPairSplitter, loadedVerticalPosition_);
    SetSplitterPosition(HorizontalPairSplitter, loadedHorizontalPosition_);
    SavedFileName = settings.selectedFileName;
    catalogueBaseUrl_ = settings.catalogueBaseUrl;
    rankingBaseUrl_ = settings.rankingBaseUrl;
    savedSortColumn_ = std::clamp(settings.sortColumn, 0, ColumnCount - 1);
    savedSortOrder_ = std::clamp(settings.sortOrder, 0, 2);
    std::vector<std::string> problems;
    SetNetworkLimits(ReadNetworkLimits(ini, problems));
    for (const std::string& problem : problems)
        settingsProblems_ << FromUtf8(problem);
    settingsRead_ = settings;
    // As stored; it may lack the final "/".
    return FromUtf8(settings.dataDir);
}

void TOrvelPlayerForm::SaveSettings()
{
    TPlayerSettings settings;
    settings.height = height();
    settings.left = x();
    settings.top = y();
    settings.width = width();
    settings.windowState = (windowState() & Qt::WindowMaximized) ? 2 : 0;
    settings.dataDir = state_.DataDir().toStdString();
    settings.musePath = musePath_.toStdString();
    settings.museOptions = static_cast<int>(museOptions_);
    for (int i = 0; i < ColumnCount; ++i)
        settings.headerWidths[static_cast<std::size_t>(i)] = GetHeaderWidth(i);
    // Splitters that were never laid out on screen have no real position:
    // what was read is written back.
    settings.verticalPosition = shown_ ? SplitterPosition(VerticalPairSplitter) : loadedVerticalPosition_;
    settings.horizontalPosition = shown_ ? SplitterPosition(HorizontalPairSplitter) : loadedHorizontalPosition_;
    settings.selectedFileName = SelectedFileName();
    settings.catalogueBaseUrl = catalogueBaseUrl_;
    settings.rankingBaseUrl = rankingBaseUrl_;
    settings.sortColumn = state_.SortColumn();
    settings.sortOrder = state_.SortOrder();
    // The folder as it was written, when the run used it as it is.
    QString stored = FromUtf8(settingsRead_.dataDir);
    if (!stored.endsWith(QLatin1Char('/')))
        stored += QLatin1Char('/');
    if (stored == state_.DataDir())
        settings.dataDir = settingsRead_.dataDir;

    TIniFile ini(IniFileName());
    // What the run did not change stays as it is written; a window closed
    // while minimized keeps the state it had before.
    WritePlayerSettings(ini, settings, settingsRead_, !(windowState() & Qt::WindowMinimized));
    ini.UpdateFile();
}

void TOrvelPlayerForm::FormDestroy()
{
    // A start the user cancelled changed nothing, and writes nothing.
    if (!startupCancelled_)
        SaveSettings();
}

void TOrvelPlayerForm::StartTimerTimer()
{
    StartTimer->stop();
    ReportUnusableSettings();
    LoadDatabase();
}

void TOrvelPlayerForm::LoadDatabase()
{
    // A file that cannot be read is reported (by the caller's handler) with
    // the list left empty; "Restore database" shows what was read.
    state_.Load();
    RestoreDatabase();
    // Sorted as the last run left it.
    state_.ApplySort(savedSortColumn_, savedSortOrder_);
    SelectByFileName(SavedFileName);
}

void TOrvelPlayerForm::ReportUnusableSettings()
{
    // A hand-edited address is kept as it is, and not used until the user
    // sets a good one; a hand-edited network value is kept, and its default
    // used.
    QStringList problems;
    for (const std::string* url : {&catalogueBaseUrl_, &rankingBaseUrl_}) {
        if (url == &rankingBaseUrl_ && rankingBaseUrl_ == catalogueBaseUrl_)
            break;
        QString problem = FromUtf8(UnusableSiteAddress(*url, " in orvelplayer.ini"));
        if (!problem.isEmpty())
            problems << problem.replace(0, 1, problem[0].toUpper()) + QStringLiteral("; set it in Option > Site ...");
    }
    problems << settingsProblems_;
    if (problems.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("OrvelPlayer"), problems.join(QStringLiteral("\n\n")),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("UnusableSettingsReport"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TOrvelPlayerForm::SiteCommandClick()
{
    if (!dialogs_.site || !dialogs_.site->Execute(catalogueBaseUrl_, rankingBaseUrl_))
        return;
    // Used by the next update or fetch, and saved at once.
    catalogueBaseUrl_ = dialogs_.site->CatalogueBaseUrl;
    rankingBaseUrl_ = dialogs_.site->RankingBaseUrl;
    TPlayerSettings settings;
    settings.catalogueBaseUrl = catalogueBaseUrl_;
    settings.rankingBaseUrl = rankingBaseUrl_;
    TIniFile ini(IniFileName());
    WriteSettingsOfSection(ini, settings, "Site");
    if (!ini.UpdateFile())
        ShowStatus(QStringLiteral("The site is used until the program ends; it is not saved, as the settings file "
                                  "could not be read."));
}

void TOrvelPlayerForm::SetMusePath(const QString& path)
{
    if (path == musePath_)
        return;
    musePath_ = path;
}

bool TOrvelPlayerForm::SelectMusePath()
{
    // Made when used: a run that asks for no file writes no file-dialog
    // settings of Qt's outside the program's folders.
    QFileDialog dialog(this, QStringLiteral("Select Muse Executable"));
    dialog.setObjectName(QStringLiteral("MusePathDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setNameFilter(QStringLiteral("Muse executable (muse.exe)"));
    AddExplanation(dialog, QStringLiteral("Muse (muse.exe) plays the pieces. Choose it here, or Cancel: you can "
                                          "choose it later in Option > Muse path ..., and OrvelPlayer asks for it "
                                          "again when you first play a piece."));
    if (!musePath_.isEmpty()) {
        const QFileInfo info(musePath_);
        dialog.setDirectory(info.path());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        SetMusePath(dialog.selectedFiles().first());
        return true;
    }
    return QFileInfo(musePath_).isFile();
}

void TOrvelPlayerForm::SetMuseOptions(std::uint32_t value)
{
    if (value == museOptions_)
        return;
    museOptions_ = value;
    for (std::size_t i = 0; i < menus_->MuseOptionItems.size(); ++i)
        menus_->MuseOptionItems[i]->setChecked((value >> i) & 1u);
}

int TOrvelPlayerForm::GetHeaderWidth(int index) const
{
    return OrvelListBox->header()->sectionSize(index);
}

void TOrvelPlayerForm::SetHeaderWidth(int index, int width)
{
    OrvelListBox->header()->resizeSection(index, std::clamp(width, 0, 10000));
}

} // namespace orvel
