#pragma once

#include "catalogue/catalogue_db.h"

#include <Qt>

#include <array>
#include <cstddef>
#include <iterator>

namespace orvel {

// The catalogue list's columns, left to right: caption, the record field
// shown, cell alignment, and the width the header section has when none is
// stored. The column count and every per-column array follow this table.
struct TListColumn {
    const char* caption;
    int field;
    Qt::Alignment alignment;
    int defaultWidth;
};
inline constexpr TListColumn ListColumns[] = {
    {"", State, Qt::AlignHCenter, 25},   {"", Star, Qt::AlignHCenter, 25},       {"Title", Title, Qt::AlignLeft, 200},
    {"Genre", Genre, Qt::AlignLeft, 75}, {"Author", Author, Qt::AlignLeft, 100}, {"Date", Date, Qt::AlignLeft, 90},
    {"Time", Time, Qt::AlignRight, 60},  {"Mem.", Member, Qt::AlignRight, 40},   {"Size", Size, Qt::AlignRight, 70},
    {"File", File, Qt::AlignLeft, 100},
};
inline constexpr int ColumnCount = static_cast<int>(std::size(ListColumns));

inline constexpr const TListColumn& ListColumn(int column)
{
    return ListColumns[static_cast<std::size_t>(column)];
}

// One value per column.
template <typename T>
using TPerColumn = std::array<T, ColumnCount>;

inline constexpr TPerColumn<int> DefaultHeaderWidths = [] {
    TPerColumn<int> widths{};
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = ListColumns[i].defaultWidth;
    return widths;
}();

} // namespace orvel
