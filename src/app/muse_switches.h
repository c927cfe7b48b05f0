/*
 * Pairs each switch of the player with its caption and finds a switch by its bit number.
 */
#pragma once

#include <array>
#include <string_view>

namespace orvel {

// Muse's command-line options; the index is the bit in MuseOptions.
struct TMuseOption {
    std::string_view switchText;
    std::string_view caption;
};

// The order is part of the stored settings: moving or inserting an entry changes what saved option
// bits select.
inline constexpr std::array<TMuseOption, 10> MuseOptionTable = {{
    {"*a", "*a (Flip automatically)"},
    {"*e", "*e (Exit after performance)"},
    {"*f", "*f (Finger meter dialog)"},
    {"*i", "*i (Minimize)"},
    {"*m", "*m (Member color dialog)"},
    {"*p", "*p (Start performance)"},
    {"*r", "*r (Repeat)"},
    {"*s", "*s (Score monitor)"},
    {"*t", "*t (Stay on top)"},
    {"*x", "*x (Inhibit multi-activation)"},
}};

inline constexpr std::string_view MuseSwitch(int index)
{
    // at() throws on an index outside the table; a negative one becomes huge in the cast and is
    // caught too.
    return MuseOptionTable.at(static_cast<std::size_t>(index)).switchText;
}

} // namespace orvel
