#include "update/listing_parser.h"

#include "base/text_lines.h"

#include "catalogue/catalogue_db.h"
#include "catalogue/sjis_to_utf8.h"
#include "net/html_text.h"

#include <array>
#include <memory>
#include <string>

namespace orvel {

namespace {

// Markers of the listing page, matched anywhere in a line ignoring ASCII case.
constexpr std::string_view TableStart = R"(<TABLE border="1" cellspacing="2" cellpadding="2">)";
constexpr std::string_view RowEnd = "</TR>";
constexpr std::string_view TableEnd = "</TABLE>";
constexpr std::string_view DataRowStart = R"(<TR class="l3)"; // no closing quote: any class l3...
constexpr std::string_view StarCell = R"(<TD nowrap align="left">)";
constexpr std::string_view StarOpen = R"(<FONT size="-1" color="#a8a8a8">)";
constexpr std::string_view StarClose = "</FONT>";
constexpr std::string_view TitleOpen = "<CENTER>";
constexpr std::string_view TitleClose = "</CENTER>";
constexpr std::string_view CenterCell = R"(<P align="center">)";
constexpr std::string_view RightCell = R"(<P align="right">)";
constexpr std::string_view CellClose = "</P>";
constexpr std::string_view LinkOpen = R"(<A href=")";
constexpr std::string_view LinkClose = R"(">)";
constexpr std::string_view FileOpen = "      "; // six blanks
constexpr std::string_view FileClose = "</A></P>";
constexpr std::string_view NextPage = "NEXT";

// The Shift_JIS ideographic space that begins an empty star cell.
constexpr std::string_view SjisIdeographicSpace = "\x81\x40";

// What the row reader waits for next. The numbers are the cell states; there
// is no state 3 because Title and Genre are appended together.
enum class RowState { BetweenRows, Star = 1, Title = 2, Author = 4, Date, Time, Member, Size, Number, File };

// Reads the lines up to and including the table's start; false when the
// page has no table.
bool SkipToTable(TLineReader& lines)
{
    std::string_view line;
    while (lines.Next(line))
        if (ContainsNoCase(TableStart, line))
            return true;
    return false;
}

// Past the table's end: whether a later line links to a next page.
bool NextPageLinkFollows(TLineReader& lines)
{
    std::string_view line;
    while (lines.Next(line))
        if (ContainsNoCase(NextPage, line))
            return true;
    return false;
}

std::string StarText(std::string_view line)
{
    const std::string star = TextBetween(line, StarOpen, StarClose);
    if (std::string_view(star).substr(0, 2) == SjisIdeographicSpace)
        return "  ";
    return SjisToUtf8(star);
}

std::unique_ptr<TOrvelDBRecord> MakeRecord(const std::array<std::string, FieldCount>& cells)
{
    auto record = std::make_unique<TOrvelDBRecord>();
    for (int i = 0; i < FieldCount; ++i)
        record->SetField(i, cells[static_cast<std::size_t>(i)]);
    return record;
}

} // namespace

bool ParseListingPage(std::string_view page, int genreIndex, TOrvelDatabase& target, const TCalendarDate& today)
{
    TLineReader lines(page);
    if (!SkipToTable(lines))
        return false;
    std::string_view line;

    const std::string genre(GenreNames.at(static_cast<std::size_t>(genreIndex)));
    std::array<std::string, FieldCount> cells;
    RowState state = RowState::BetweenRows;
    bool foundTableEnd = false;
    bool haveFile = false;

    while (lines.Next(line)) {
        if (ContainsNoCase(RowEnd, line)) {
            state = RowState::BetweenRows;
            continue;
        }
        if (ContainsNoCase(TableEnd, line)) {
            foundTableEnd = true;
            break;
        }
        switch (state) {
        case RowState::BetweenRows:
            if (ContainsNoCase(DataRowStart, line)) {
                cells[State].clear();
                haveFile = false;
                state = RowState::Star;
            }
            break;
        case RowState::Star:
            if (ContainsNoCase(StarCell, line)) {
                cells[Star] = StarText(line);
                state = RowState::Title;
            }
            break;
        case RowState::Title:
            if (ContainsNoCase(TitleOpen, line)) {
                cells[Title] = SjisToUtf8(TextBetween(line, TitleOpen, TitleClose));
                cells[Genre] = genre;
                state = RowState::Author;
            }
            break;
        case RowState::Author:
            if (ContainsNoCase(CenterCell, line)) {
                cells[Author] = SjisToUtf8(TextBetween(line, CenterCell, CellClose));
                state = RowState::Date;
            }
            break;
        case RowState::Date:
            if (ContainsNoCase(CenterCell, line)) {
                cells[Date] = FormatDate(ReadShortDate(TextBetween(line, CenterCell, CellClose), today));
                state = RowState::Time;
            }
            break;
        case RowState::Time:
            if (ContainsNoCase(CenterCell, line)) {
                cells[Time] = PadLeft(' ', TextBetween(line, CenterCell, CellClose), 6);
                state = RowState::Member;
            }
            break;
        case RowState::Member:
            if (ContainsNoCase(CenterCell, line)) {
                cells[Member] = PadLeft(' ', TextBetween(line, CenterCell, CellClose), 2);
                state = RowState::Size;
            }
            break;
        case RowState::Size:
            if (ContainsNoCase(RightCell, line)) {
                cells[Size] = FormatSizeField(TextBetween(line, RightCell, CellClose));
                state = RowState::Number;
            }
            break;
        case RowState::Number:
            if (ContainsNoCase(CenterCell, line)) {
                cells[Number] = PadLeft(' ', AfterLastEquals(TextBetween(line, LinkOpen, LinkClose)), 4);
                state = RowState::File;
            }
            break;
        case RowState::File:
            // The state stays: a further file line before the row's end adds
            // another copy of the row's first record.
            if (ContainsNoCase(FileClose, line)) {
                if (!haveFile)
                    cells[File] = TextBetween(line, FileOpen, FileClose);
                haveFile = true;
                target.Add(MakeRecord(cells));
            }
            break;
        }
    }

    return foundTableEnd && NextPageLinkFollows(lines);
}

TListingShape ListingShape(std::string_view page)
{
    // The same walk as ParseListingPage's, without reading the rows: the
    // table's start, the first line after it that ends the table and no row,
    // then a "NEXT" on any later line.
    TListingShape shape;
    TLineReader lines(page);
    if (!SkipToTable(lines))
        return shape;
    shape.hasTable = true;
    std::string_view line;
    bool tableEnd = false;
    while (!tableEnd && lines.Next(line))
        tableEnd = !ContainsNoCase(RowEnd, line) && ContainsNoCase(TableEnd, line);
    shape.hasNextPage = tableEnd && NextPageLinkFollows(lines);
    return shape;
}

bool ParseListingPage(std::string_view page, int genreIndex, TOrvelDatabase& target)
{
    return ParseListingPage(page, genreIndex, target, LocalToday());
}

bool ParseListingPage(TStream& stream, int genreIndex, TOrvelDatabase& target)
{
    return ParseListingPage(StreamToText(stream), genreIndex, target);
}

} // namespace orvel
