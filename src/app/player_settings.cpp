#include "app/player_settings.h"

#include "catalogue/site_urls.h"

namespace orvel {

namespace {

std::string AsText(int value)
{
    return std::to_string(value);
}
const std::string& AsText(const std::string& value)
{
    return value;
}

// One [Network] value: absent gives the default silently, anything but a
// plain number within the bounds is a problem.
int ReadBounded(const TIniFile& ini, const char* key, int fallback, int least, int most, const char* range,
                std::vector<std::string>& problems)
{
    const std::string text = ini.ReadString("Network", key, "");
    if (text.empty())
        return fallback;
    int value = 0;
    const bool digits = text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 10;
    if (digits && ParseDecimalInt(text, value) && value >= least && value <= most)
        return value;
    problems.push_back("The setting " + std::string(key) + "=" + text +
                       " in orvelplayer.ini is not usable: it must be " + range + "; " + std::to_string(fallback) +
                       " is used.");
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
        const bool kept = AsText(field) == read[i++] && ini.HasKey(setting.section, setting.key);
        if (!kept && (withWindowState || setting.key != "WindowState"))
            Write(ini, setting, field);
    });
}

void WriteSettingsOfSection(TIniFile& ini, const TPlayerSettings& settings, std::string_view section)
{
    ForEachPlayerSetting(settings, [&](const auto& setting, const auto& field) {
        if (setting.section == section)
            Write(ini, setting, field);
    });
}

TNetworkLimits ReadNetworkLimits(const TIniFile& ini, std::vector<std::string>& problems)
{
    const TNetworkLimits defaults;
    TNetworkLimits limits;
    limits.stallSeconds = ReadBounded(ini, "StallSeconds", defaults.stallSeconds, 1, 86400,
                                      "a number of seconds from 1 to 86,400", problems);
    limits.lowSpeedBytes =
        ReadBounded(ini, "LowSpeedBytes", defaults.lowSpeedBytes, 0, 1 << 30,
                    "a number of bytes a second from 0 (no low-speed rule) to 1,073,741,824", problems);
    limits.lowSpeedSeconds = ReadBounded(ini, "LowSpeedSeconds", defaults.lowSpeedSeconds, 1, 86400,
                                         "a number of seconds from 1 to 86,400", problems);
    return limits;
}

} // namespace orvel
