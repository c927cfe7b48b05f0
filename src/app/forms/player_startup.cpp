#include "app/forms/player_startup.h"

#include "app/forms/PlayerForm.h"
#include "app/forms/catalogue_view.h"
#include "app/forms/player_menus.h"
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
#include <QMessageBox>
#include <QSplitter>
#include <QStandardPaths>

#include <algorithm>

namespace orvel {

namespace {

// Narrower than this, a side is no longer usable: a list shows its header
// and a row, the file list a short name.
constexpr int MinimumSide = 60;

// A side dragged shut is stored as it was; it is restored wide enough to be
// seen and grabbed again. (The splitter keeps the other side at least as
// wide as it needs, since it is never given 0.)
void SetSplitterPosition(QSplitter* splitter, int position)
{
    position = std::max(position, MinimumSide);
    const int total = splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
    splitter->setSizes({position, std::max(total - position - splitter->handleWidth(), 1)});
}

// Opens in the nearest folder of stored's that is there; its own name is
// proposed only where its parent is there, so that Enter never makes a
// folder somewhere else.
void ProposeWhereItWas(TDataDirDialog& dialog, const QString& stored)
{
    const QFileInfo info(stored);
    QString start = info.path();
    while (!QFileInfo(start).isDir() && start != QFileInfo(start).path())
        start = QFileInfo(start).path();
    if (!QFileInfo(start).isDir())
        start = TDataDirDialog::StartFolder();
    const bool parentThere = start == info.path() && !info.exists();
    dialog.Propose(start, parentThere ? info.fileName() : QString());
}

int SplitterPosition(const QSplitter* splitter)
{
    return splitter->sizes().value(0);
}

} // namespace

TPlayerStartup::TPlayerStartup(TOrvelPlayerForm& form) : form_(form) {}

QString ConfigFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return base.isEmpty() ? QCoreApplication::applicationDirPath() : base + QLatin1Char('/') + programName;
}

std::string StoredLanguage()
{
    TPlayerSettings settings;
    ReadPlayerSettings(TIniFile((ConfigFolder() + QStringLiteral("/orvelplayer.ini")).toStdString()), settings);
    return UsableLanguage(settings);
}

bool TPlayerStartup::Run()
{
    TCatalogueState& state = form_.state_;
    const QString configDir = ConfigFolder();
    QDir().mkpath(configDir);
    state.SetConfigDir(configDir);
    SetIniFileName(state.IniFileName().toStdString());

    QString dataDir = LoadSettings();
    const bool asked = dataDir.isEmpty() || !QFileInfo(dataDir).isDir();
    if (asked) {
        // Made only when used, as the Muse dialog: Qt's file dialog writes
        // its own settings file (~/.config/QtProject.conf) when it goes.
        TDataDirDialog dialog(&form_, TOrvelPlayerForm::tr("Select Muse Data Directory"));
        dialog.setObjectName(QStringLiteral("DataDirDialog"));
        if (dataDir.isEmpty()) {
            AddExplanation(dialog, TOrvelPlayerForm::tr("OrvelPlayer keeps in this folder the archives it downloads "
                                                        "(in lzh) and the pieces it extracts from them (in mus). "
                                                        "Cancel ends OrvelPlayer; it asks again at its next start."));
            dialog.Propose(TDataDirDialog::StartFolder(), QStringLiteral("OrvelPlayer"));
        } else {
            // The stored folder may come back (a disk not mounted now): it
            // is named, kept on Cancel, and proposed again where it was.
            const QString stored = QDir::cleanPath(dataDir);
            const QString why = QFileInfo::exists(stored)
                                    ? TOrvelPlayerForm::tr("The data directory %1 is not a folder.")
                                    : TOrvelPlayerForm::tr("The data directory %1 is not there (a disk that is not "
                                                           "mounted?).");
            AddExplanation(dialog, why.arg(QDir::toNativeSeparators(stored)) + QLatin1Char(' ') +
                                       TOrvelPlayerForm::tr("Choose it again once it is there, or another folder for "
                                                            "the archives (lzh) and the pieces (mus). Cancel ends "
                                                            "OrvelPlayer and keeps the data directory for its next "
                                                            "start."));
            ProposeWhereItWas(dialog, stored);
        }
        // No data directory, no program: it ends without showing the window.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dataDir = dialog.ChosenFolder();
    }
    state.SetDataDir(dataDir);
    if (asked) {
        // Kept at once: the choice must not hang on a clean shut-down.
        TPlayerSettings settings;
        settings.dataDir = state.DataDir().toStdString();
        TIniFile ini(IniFileName());
        WriteSetting(ini, settings, "DataDir");
        ini.UpdateFile();
    }

    const QString defaultMuse = TOrvelPlayerForm::DefaultMusePath();
    if (!QFileInfo(form_.musePath_).isFile() && QFileInfo(defaultMuse).isFile())
        form_.SetMusePath(defaultMuse);
    if (!QFileInfo(form_.musePath_).isFile())
        form_.SelectMusePath();
    return true;
}

QString TPlayerStartup::LoadSettings()
{
    const TIniFile ini(IniFileName());
    if (ini.ReadFailed())
        ShowErrorReport(FromUtf8(ini.ReadErrorMessage()));
    TPlayerSettings settings;
    // Without a stored size the window keeps the one it has.
    settings.height = form_.height();
    settings.width = form_.width();
    ReadPlayerSettings(ini, settings);

    switch (settings.windowState) {
    case 1: form_.setWindowState(Qt::WindowMinimized); break;
    case 2: form_.setWindowState(Qt::WindowMaximized); break;
    default: form_.setWindowState(Qt::WindowNoState); break; // unknown states open normally
    }
    form_.resize(form_.width(), settings.height);
    form_.move(ReachablePosition(QRect(settings.left, settings.top, settings.width, settings.height)));
    form_.resize(settings.width, form_.height());
    form_.SetMusePath(FromUtf8(settings.musePath));
    form_.SetMuseOptions(static_cast<std::uint32_t>(settings.museOptions));
    for (QAction* item : form_.menus_->LanguageItems)
        item->setChecked(item->data().toString() == FromUtf8(UsableLanguage(settings)));
    for (int i = 0; i < ColumnCount; ++i)
        form_.catalogueView_->SetHeaderWidth(i, settings.headerWidths[static_cast<std::size_t>(i)]);
    loadedVerticalPosition_ = settings.verticalPosition;
    loadedHorizontalPosition_ = settings.horizontalPosition;
    SetSplitterPosition(form_.VerticalPairSplitter, loadedVerticalPosition_);
    SetSplitterPosition(form_.HorizontalPairSplitter, loadedHorizontalPosition_);
    form_.SavedFileName = settings.selectedFileName;
    form_.catalogueBaseUrl_ = settings.catalogueBaseUrl;
    form_.rankingBaseUrl_ = settings.rankingBaseUrl;
    form_.savedSortColumn_ = std::clamp(settings.sortColumn, 0, ColumnCount - 1);
    form_.savedSortOrder_ = std::clamp(settings.sortOrder, 0, 2);
    std::vector<std::string> problems;
    SetNetworkLimits(ReadNetworkLimits(ini, problems));
    for (const std::string& problem : problems)
        settingsProblems_ << FromUtf8(problem);
    settingsRead_ = settings;
    // As stored; it may lack the final "/".
    return FromUtf8(settings.dataDir);
}

void TPlayerStartup::SaveSettings()
{
    TPlayerSettings settings;
    settings.height = form_.height();
    settings.left = form_.x();
    settings.top = form_.y();
    settings.width = form_.width();
    settings.windowState = (form_.windowState() & Qt::WindowMaximized) ? 2 : 0;
    settings.dataDir = form_.state_.DataDir().toStdString();
    settings.musePath = form_.musePath_.toStdString();
    settings.museOptions = static_cast<int>(form_.museOptions_);
    for (int i = 0; i < ColumnCount; ++i)
        settings.headerWidths[static_cast<std::size_t>(i)] = form_.catalogueView_->GetHeaderWidth(i);
    // Splitters that were never laid out on screen have no real position:
    // what was read is written back.
    settings.verticalPosition = form_.shown_ ? SplitterPosition(form_.VerticalPairSplitter) : loadedVerticalPosition_;
    settings.horizontalPosition =
        form_.shown_ ? SplitterPosition(form_.HorizontalPairSplitter) : loadedHorizontalPosition_;
    settings.selectedFileName = form_.SelectedFileName();
    settings.catalogueBaseUrl = form_.catalogueBaseUrl_;
    settings.rankingBaseUrl = form_.rankingBaseUrl_;
    settings.sortColumn = form_.state_.SortColumn();
    settings.sortOrder = form_.state_.SortOrder();

    TIniFile ini(IniFileName());
    // What the run did not change stays as it is written; a window closed
    // while minimized keeps the state it had before.
    WritePlayerSettings(ini, settings, settingsRead_, !(form_.windowState() & Qt::WindowMinimized));
    ini.UpdateFile();
}

void TPlayerStartup::FormDestroy()
{
    // A start the user cancelled changed nothing of the window's, and
    // writes nothing of it; the dialogs write their positions all the same.
    if (!form_.startupCancelled_)
        SaveSettings();
}

void TPlayerStartup::ReportUnusableSettings()
{
    // A hand-edited address is kept as it is, and not used until the user
    // sets a good one; a hand-edited network value is kept, and its default
    // used.
    QStringList problems;
    for (const std::string* url : {&form_.catalogueBaseUrl_, &form_.rankingBaseUrl_}) {
        if (url == &form_.rankingBaseUrl_ && form_.rankingBaseUrl_ == form_.catalogueBaseUrl_)
            break;
        QString problem =
            FromUtf8(UnusableSiteAddress(*url, TOrvelPlayerForm::tr(" in orvelplayer.ini").toStdString()));
        if (!problem.isEmpty())
            problems << problem.replace(0, 1, problem[0].toUpper()) +
                            TOrvelPlayerForm::tr("; set it in Option > Site ...");
    }
    problems << settingsProblems_;
    if (problems.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("OrvelPlayer"), problems.join(QStringLiteral("\n\n")),
                    QMessageBox::Ok, &form_);
    box.setObjectName(QStringLiteral("UnusableSettingsReport"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool TPlayerStartup::SaveLanguage(const std::string& language)
{
    TPlayerSettings settings;
    settings.language = language;
    TIniFile ini(IniFileName());
    WriteSetting(ini, settings, "Language");
    return ini.UpdateFile();
}

bool TPlayerStartup::SaveSite()
{
    TPlayerSettings settings;
    settings.catalogueBaseUrl = form_.catalogueBaseUrl_;
    settings.rankingBaseUrl = form_.rankingBaseUrl_;
    TIniFile ini(IniFileName());
    WriteSettingsOfSection(ini, settings, "Site");
    return ini.UpdateFile();
}

// ---------------------------------------------------------------------------
// The window's Muse settings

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
    QFileDialog dialog(this, tr("Select Muse Executable"));
    dialog.setObjectName(QStringLiteral("MusePathDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setNameFilter(tr("Muse executable (muse.exe)"));
    AddExplanation(dialog, tr("Muse (muse.exe) plays the pieces. Choose it here, or Cancel: you can choose it "
                              "later in Option > Muse path ..., and OrvelPlayer asks for it again when you first "
                              "play a piece."));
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

} // namespace orvel
