#include "app/player_settings.h"

#include "update/site_urls.h"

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

void WriteSiteSettings(TIniFile& ini, const TPlayerSettings& settings)
{
    ForEachPlayerSetting(settings, [&](const auto& setting, const auto& field) {
        if (setting.section == "Site")
            Write(ini, setting, field);
    });
}

} // namespace orvel
