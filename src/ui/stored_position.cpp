#include "ui/stored_position.h"

#include "base/ini_file.h"

#include <QWidget>

namespace orvel {

namespace {

// A dialog's position settings, in the section named after the dialog.
TSetting<int> LeftSetting(const char* section)
{
    return {section, "Left", 0};
}

TSetting<int> TopSetting(const char* section)
{
    return {section, "Top", 0};
}

} // namespace

void LoadStoredPosition(QWidget& form, const char* section)
{
    const TIniFile ini(IniFileName());
    form.move(Read(ini, LeftSetting(section)), Read(ini, TopSetting(section)));
}

void SaveStoredPosition(const QWidget& form, const char* section)
{
    TIniFile ini(IniFileName());
    Write(ini, LeftSetting(section), form.pos().x());
    Write(ini, TopSetting(section), form.pos().y());
    ini.UpdateFile();
}

} // namespace orvel
