#pragma once

#include "catalogue/catalogue_db.h"

#include <QtGlobal>
#include <Qt>

#include <array>
#include <cstddef>
#include <iterator>

namespace orvel {

// The catalogue list's columns, left to right: caption (translated where
// it is shown), the record field shown, cell alignment, and the width the
// header section has when none is stored. The column count and every per-column array follow this table.
struct TListColumn {
    const char* caption;
    int field;
    Qt::Alignment alignment;
    int defaultWidth;
};
inline constexpr TListColumn ListColumns[] = {
    {"", State, Qt::AlignHCenter, 25},
    {"", Star, Qt::AlignHCenter, 25},
    {QT_TRANSLATE_NOOP("TCatalogueListModel", "Title"), Title, Qt::AlignLeft, 200},
    {QT_TRANSLATE_NOOP("TCatalogueListModel", "Genre"), Genre, Qt::AlignLeft, 75},
    {QT_TRANSLATE_NOOP("TCatalogueListModel", "Author"), Author, Qt::AlignLeft, 100},
    {QT_TRANSLATE_NOOP("TCatalogueListModel", "Date"), Date, Qt::AlignLeft, 90},
    {QT_TRANSLATE_NOOP("TCatalogueListModel", "Time"), Time, Qt::AlignRight, 60},
    {QT_TRANSLATE_NOOP("TCatalogueListModel", "Mem."), Member, Qt::AlignRight, 40},
    {QT_TRANSLATE_NOOP("TCatalogueListModel", "Size"), Size, Qt::AlignRight, 70},
    {QT_TRANSLATE_NOOP("TCatalogueListModel", "File"), File, Qt::AlignLeft, 100},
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
