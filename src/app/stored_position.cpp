/*
 * Stores a window's position under a given section of the settings file and moves the window back
 * there.
 */
#include "app/stored_position.h"

#include "app/ini_file.h"

#include <QWidget>

namespace orvel {

void LoadStoredPosition(QWidget& form, const char* section)
{
    const TIniFile ini(IniFileName());
    form.move(ini.ReadInteger(section, "Left", 0), ini.ReadInteger(section, "Top", 0));
}

void SaveStoredPosition(const QWidget& form, const char* section)
{
    TIniFile ini(IniFileName());
    // For a top-level window pos() and move() both include the frame, so the saved position can be
    // restored unadjusted.
    ini.WriteInteger(section, "Left", form.pos().x());
    ini.WriteInteger(section, "Top", form.pos().y());
    ini.UpdateFile();
}

} // namespace orvel
