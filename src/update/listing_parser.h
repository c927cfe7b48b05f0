#pragma once

#include "update/short_date.h"

#include <string_view>

namespace orvel {

class TOrvelDatabase;
class TStream;

// Reads one page of the web site's catalogue listing (Shift_JIS HTML) and
// appends a record for every complete data row to target, with the genre
// genreIndex (0 to 11). Returns whether the page links to a further page.
// Dates are read relative to today. A date cell that cannot be read throws
// TOrvelError; the records of the rows before it stay in target.
bool ParseListingPage(std::string_view page, int genreIndex, TOrvelDatabase& target, const TCalendarDate& today);
bool ParseListingPage(std::string_view page, int genreIndex, TOrvelDatabase& target);
// What a page is, read without parsing its rows: whether it holds the
// listing's table at all (a site's error or welcome page does not), and
// whether it links to a further page exactly as ParseListingPage says it,
// so that the next page can be asked for while this one is parsed.
struct TListingShape {
    bool hasTable = false;
    bool hasNextPage = false;
};
TListingShape ListingShape(std::string_view page);
inline bool ListingHasNextPage(std::string_view page)
{
    return ListingShape(page).hasNextPage;
}
// The same for a page held in a download stream.
bool ParseListingPage(TStream& stream, int genreIndex, TOrvelDatabase& target);

} // namespace orvel
