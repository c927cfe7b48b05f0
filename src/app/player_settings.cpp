/*
 * Moves the main window's settings between their struct and the settings file. Reading and writing
 * walk the one table in ForEachPlayerSetting, so an entry added there takes part in both. The
 * write-back at the end compares each value with the one first read, while the writers of one
 * section or one key skip that comparison. The network limits are not in the table: they are read
 * by name and checked against bounds, and each refused value adds a message to problems.
 */
#include "app/player_settings.h"

#include "catalogue/site_urls.h"

#include <QCoreApplication>

namespace orvel {

namespace {

// The two overloads turn numbers and strings into one type, so that values of both kinds fit in
// one list for comparison.
std::string AsText(int value)
{
    return std::to_string(value);
}
const std::string& AsText(const std::string& value)
{
    return value;
}

// The context of the settings' translations.
struct TPlayerSettingsText {
    Q_DECLARE_TR_FUNCTIONS(TPlayerSettingsText)
};

// One [Network] value: absent gives the default silently, anything but a
// plain number within the bounds is a problem.
int ReadBounded(const TIniFile& ini, const char* key, int fallback, int least, int most, const QString& range,
                std::vector<std::string>& problems)
{
    const std::string text = ini.ReadString("Network", key, "");
    if (text.empty())
        return fallback;
    int value = 0;
    // Signs and blanks are refused here, so "-1" and "+5" never reach the parser. Ten digits are
    // enough for the largest bound in use, 1073741824.
    const bool digits = text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 10;
    if (digits && ParseDecimalInt(text, value) && value >= least && value <= most)
        return value;
    // StallSeconds=0, for example, is a number but below its least value of 1, so it is reported
    // and the fallback returned.
    problems.push_back(TPlayerSettingsText::tr("The setting %1=%2 in orvelplayer.ini is not usable: it must be %3; "
                                               "%4 is used.")
                           .arg(QString::fromLatin1(key), QString::fromUtf8(text), range, QString::number(fallback))
                           .toStdString());
    return fallback;
}

} // namespace

TPlayerSettings::TPlayerSettings() : catalogueBaseUrl(DefaultSiteBaseUrl), rankingBaseUrl(DefaultSiteBaseUrl) {}

void ReadPlayerSettings(const TIniFile& ini, TPlayerSettings& settings)
{
    ForEachPlayerSetting(settings, [&](const auto& setting, auto& field) { field = Read(ini, setting); });
}

void WritePlayerSettings(TIniFile& ini, const TPlayerSettings& settings, const TPlayerSettings& asRead,
                         bool withWindowState)
{
    // The values as read, in the table's order.
    std::vector<std::string> read;
    ForEachPlayerSetting(asRead, [&](const auto&, const auto& field) { read.push_back(AsText(field)); });
    std::size_t i = 0;
    ForEachPlayerSetting(settings, [&](const auto& setting, const auto& field) {
        // The index must advance for every setting, before any return below, or later settings
        // would be compared with a neighbour's value.
        const bool unchanged = AsText(field) == read[i++];
        switch (setting.writeBack) {
        // A return leaves only the lambda, so it skips this setting and the walk goes on.
        case TWriteBack::Never: return;
        case TWriteBack::WhenChanged:
            // An unchanged value is still written when the file has no such key.
            if (unchanged && ini.HasKey(setting.section, setting.key))
                return;
            break;
        case TWriteBack::Always:
            if (!withWindowState && setting.key == "WindowState")
                return;
            break;
        }
        Write(ini, setting, field);
    });
}

void WriteSettingsOfSection(TIniFile& ini, const TPlayerSettings& settings, std::string_view section)
{
    ForEachPlayerSetting(settings, [&](const auto& setting, const auto& field) {
        // The write-back rule is not looked at, so unchanged values are written too.
        if (setting.section == section)
            Write(ini, setting, field);
    });
}

void WriteSetting(TIniFile& ini, const TPlayerSettings& settings, std::string_view key)
{
    ForEachPlayerSetting(settings, [&](const auto& setting, const auto& field) {
        // The section is not compared, so a key must stay unique across the whole table.
        if (setting.key == key)
            Write(ini, setting, field);
    });
}

std::string UsableLanguage(const TPlayerSettings& settings)
{
    // The match is exact: "EN" or "en_US" gives the empty string.
    return settings.language == "en" || settings.language == "ja" ? settings.language : std::string();
}

TNetworkLimits ReadNetworkLimits(const TIniFile& ini, std::vector<std::string>& problems)
{
    const TNetworkLimits defaults;
    TNetworkLimits limits;
    limits.stallSeconds = ReadBounded(ini, "StallSeconds", defaults.stallSeconds, 1, 86400,
                                      TPlayerSettingsText::tr("a number of seconds from 1 to 86,400"), problems);
    // 1 << 30 is the 1,073,741,824 that the message names; the two must change together.
    limits.lowSpeedBytes = ReadBounded(
        ini, "LowSpeedBytes", defaults.lowSpeedBytes, 0, 1 << 30,
        TPlayerSettingsText::tr("a number of bytes a second from 0 (no low-speed rule) to 1,073,741,824"), problems);
    limits.lowSpeedSeconds = ReadBounded(ini, "LowSpeedSeconds", defaults.lowSpeedSeconds, 1, 86400,
                                         TPlayerSettingsText::tr("a number of seconds from 1 to 86,400"), problems);
    return limits;
}

} // namespace orvel
