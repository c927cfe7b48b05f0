#include "app/player_settings.h"

#include "catalogue/site_urls.h"

namespace orvel {

TPlayerSettings::TPlayerSettings() : catalogueBaseUrl(DefaultSiteBaseUrl), rankingBaseUrl(DefaultSiteBaseUrl) {}

void ReadPlayerSettings(const TIniFile& ini, TPlayerSettings& settings)
{
    ForEachPlayerSetting(settings, [&](const auto& setting, auto& field) { field = Read(ini, setting); });
}

void WritePlayerSettings(TIniFile& ini, const TPlayerSettings& settings, bool withWindowState)
{
    ForEachPlayerSetting(settings, [&](const auto& setting, const auto& field) {
        if (withWindowState || setting.key != "WindowState")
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

} // namespace orvel
