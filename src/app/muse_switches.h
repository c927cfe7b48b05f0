#pragma once

#include <QtGlobal>

#include <array>
#include <string_view>

namespace orvel {

// Muse's command-line options; the index is the bit in MuseOptions. The
// caption is the menu's, in the program's English (translated where it is
// shown); the "&" marks the item's access key, the switch's letter.
struct TMuseOption {
    std::string_view switchText;
    const char* caption;
};

inline constexpr std::array<TMuseOption, 10> MuseOptionTable = {{
    {"*a", QT_TRANSLATE_NOOP("TPlayerMenus", "*&a (Flip automatically)")},
    {"*e", QT_TRANSLATE_NOOP("TPlayerMenus", "*&e (Exit after performance)")},
    {"*f", QT_TRANSLATE_NOOP("TPlayerMenus", "*&f (Finger meter dialog)")},
    {"*i", QT_TRANSLATE_NOOP("TPlayerMenus", "*&i (Minimize)")},
    {"*m", QT_TRANSLATE_NOOP("TPlayerMenus", "*&m (Member color dialog)")},
    {"*p", QT_TRANSLATE_NOOP("TPlayerMenus", "*&p (Start performance)")},
    {"*r", QT_TRANSLATE_NOOP("TPlayerMenus", "*&r (Repeat)")},
    {"*s", QT_TRANSLATE_NOOP("TPlayerMenus", "*&s (Score monitor)")},
    {"*t", QT_TRANSLATE_NOOP("TPlayerMenus", "*&t (Stay on top)")},
    {"*x", QT_TRANSLATE_NOOP("TPlayerMenus", "*&x (Inhibit multi-activation)")},
}};

inline constexpr std::string_view MuseSwitch(int index)
{
    // at() throws on an index outside the table; a negative one becomes huge in the cast and is
    // caught too.
    return MuseOptionTable.at(static_cast<std::size_t>(index)).switchText;
}

} // namespace orvel
