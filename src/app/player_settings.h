#pragma once

#include "app/list_columns.h"
#include "base/ini_file.h"
#include "net/transfer.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvel {

// The main window's part of the settings file: the sections "PlayerForm",
// "orvelplayer", "Muse" and "Site". Each field starts as its default.
struct TPlayerSettings {
    int windowState = 0; // 0 normal, 1 minimized, 2 maximized
    int height = 600;
    int left = 0;
    int top = 0;
    int width = 800;
    std::string dataDir;
    std::string musePath;
    int museOptions = 0; // bit i: option i
    TPerColumn<int> headerWidths = DefaultHeaderWidths;
    int verticalPosition = 200;
    int horizontalPosition = 200;
    std::string selectedFileName;
    // The bases of the site's listing and download-ranking endpoints.
    std::string catalogueBaseUrl;
    std::string rankingBaseUrl;
    // The list's last header sort: its column, and 0 when the list is in
    // the catalogue's own order, 1 ascending, 2 descending.
    int sortColumn = 0;
    int sortOrder = 0;
    // The window's language: empty for the desktop's, "en" or "ja".
    std::string language;

    TPlayerSettings();
};

// How the shut-down writes a setting back: the window's own always, as
// it has it now (a folder with its final separator, a number that could
// not be read as its default); those of the program's own only when the run
// changed them, so that what it did not change stays as it was written;
// the language never (it is saved when it is chosen).
enum class TWriteBack { Always, WhenChanged, Never };

template <typename T>
struct TPlayerSetting : TSetting<T> {
    TWriteBack writeBack;
};

// Every setting of the main window, each declared here once as (section,
// key) with its field, whose starting value is the default, and how it is
// written back: f(setting, field) for each, in the file's order. Reading
// and writing both walk it.
template <typename Settings, typename F>
void ForEachPlayerSetting(Settings& s, F&& f)
{
    const auto entry = [&](const char* section, std::string key, auto& field,
                           TWriteBack writeBack = TWriteBack::Always) {
        using T = std::decay_t<decltype(field)>;
        f(TPlayerSetting<T>{{section, std::move(key), field}, writeBack}, field);
    };
    constexpr TWriteBack changed = TWriteBack::WhenChanged;
    entry("PlayerForm", "Height", s.height);
    entry("PlayerForm", "Left", s.left);
    entry("PlayerForm", "Top", s.top);
    entry("PlayerForm", "Width", s.width);
    entry("PlayerForm", "WindowState", s.windowState);
    entry("orvelplayer", "DataDir", s.dataDir);
    entry("Muse", "MusePath", s.musePath);
    entry("Muse", "MuseOptions", s.museOptions);
    for (std::size_t i = 0; i < s.headerWidths.size(); ++i)
        entry("PlayerForm", "HeaderWidth" + std::to_string(i), s.headerWidths[i]);
    entry("PlayerForm", "VerticalPosition", s.verticalPosition);
    entry("PlayerForm", "HorizontalPosition", s.horizontalPosition);
    entry("PlayerForm", "SelectedFileName", s.selectedFileName);
    entry("Site", "CatalogueBaseUrl", s.catalogueBaseUrl, changed);
    entry("Site", "RankingBaseUrl", s.rankingBaseUrl, changed);
    entry("PlayerForm", "SortColumn", s.sortColumn, changed);
    entry("PlayerForm", "SortOrder", s.sortOrder, changed);
    entry("orvelplayer", "Language", s.language, TWriteBack::Never);
}

// Reads every setting; what the file does not hold keeps the value that
// settings already has (its default).
void ReadPlayerSettings(const TIniFile& ini, TPlayerSettings& settings);

// Writes the settings back, each as its declaration says: those of the
// program's own that the file holds whose value is still the value asRead
// holds (what the run read) stay as they were written, byte for byte. A
// window closed while minimized keeps the state stored before:
// withWindowState false leaves "WindowState" as it is.
void WritePlayerSettings(TIniFile& ini, const TPlayerSettings& settings, const TPlayerSettings& asRead,
                         bool withWindowState);

// Writes one section alone, for a choice that is saved at once: the site
// chosen in its dialog ("Site").
void WriteSettingsOfSection(TIniFile& ini, const TPlayerSettings& settings, std::string_view section);
// Writes one setting alone, for a choice that is saved at once: the data
// directory ("DataDir"), the language ("Language").
void WriteSetting(TIniFile& ini, const TPlayerSettings& settings, std::string_view key);

// The language stored, as the program takes it: "en", "ja", or empty (the
// desktop's) for anything else.
std::string UsableLanguage(const TPlayerSettings& settings);

// The section "Network": how long a request may go without a byte
// (StallSeconds, 1 to 86,400, default 30) and curl's low-speed rule: an
// answer that comes at less than LowSpeedBytes a second (0 to
// 1,073,741,824, default 1,024, 0 for no such rule) for LowSpeedSeconds in
// a row (1 to 86,400, default 60) ends. A value that is there but not
// one of these is named in problems, in the user's words, and its default
// used. The program never writes them.
TNetworkLimits ReadNetworkLimits(const TIniFile& ini, std::vector<std::string>& problems);

} // namespace orvel
