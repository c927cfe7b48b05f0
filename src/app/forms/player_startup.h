#pragma once

#include "app/player_settings.h"

#include <QString>
#include <QStringList>

#include <string>

namespace orvel {

class TOrvelPlayerForm;

// The per-user folder of the settings and the catalogue file: the
// desktop's local data folder with one named after the program.
QString ConfigFolder();
// The language the settings file holds (UsableLanguage), read before any
// window is made.
std::string StoredLanguage();

// The main window's start-up, before the window is shown, and its part of
// the shut-down: the configuration folder, the settings as stored, the
// data directory (asked for when the stored one is not usable), Muse
// (asked for when it is not found); the stored settings that are not used,
// said once on the first tick; the window's settings written back at the
// end, and the site's as soon as they are set.
class TPlayerStartup {
public:
    explicit TPlayerStartup(TOrvelPlayerForm& form);

    // The creation handler's work: false when the user would not choose a
    // data directory (the window is then never shown).
    bool Run();
    // Says once, at start, which stored settings are not used, and why.
    void ReportUnusableSettings();
    // The site's two addresses, saved at once; false when the settings file
    // could not be read (and is not written).
    bool SaveSite();
    // The language for the next start ("", "en", "ja"), saved at once;
    // false as SaveSite.
    bool SaveLanguage(const std::string& language);
    const TPlayerSettings& SettingsRead() const { return settingsRead_; }
    // Shut-down: the window's settings written back.
    void FormDestroy();

private:
    // Applies the window's settings; returns the data directory as stored.
    QString LoadSettings();
    void SaveSettings();

    TOrvelPlayerForm& form_;
    // The settings as read: what the run does not change is not written.
    TPlayerSettings settingsRead_;
    // Stored settings that are not used, in the user's words.
    QStringList settingsProblems_;
    int loadedVerticalPosition_ = 0;
    int loadedHorizontalPosition_ = 0;
};

} // namespace orvel
