#pragma once

#include "catalogue/catalogue_db.h"

#include <array>
#include <string>
#include <string_view>

namespace orvel {

// Where the site's settings point when nothing else is stored: the local
// copy of the site (tools/site/serve.py).
inline constexpr std::string_view DefaultSiteBaseUrl = "http://127.0.0.1:8642/";

// The genres' codes in the listing's query, in GenreNames order: a
// full-width capital letter, percent-encoded Shift_JIS.
inline constexpr std::array<std::string_view, GenreNames.size()> GenreCodes = {
    "%82%6F", "%82%62", "%82%72", "%82%73", "%82%60", "%82%74",
    "%82%76", "%82%63", "%82%65", "%82%66", "%82%77", "%82%6E",
};
static_assert(!GenreCodes.back().empty(), "a genre code is missing");

// What keeps url from being a base of the site's endpoints, said to the
// user; empty when it will do: http:// or https://, a host (and a port),
// a final "/", no blank or control character.
std::string SiteBaseUrlProblem(std::string_view url);

// The same said of a stored address, for a message that goes on after it:
// "the site address X<where> is not usable: it must end with /"; empty when
// url will do.
std::string UnusableSiteAddress(std::string_view url, std::string_view where = {});

// A page of a genre's listing, pages counted from 0. The site separates the
// page number with ";", not "&".
inline std::string ListingUrl(std::string_view baseUrl, int genreIndex, int page)
{
    std::string url(baseUrl);
    url += "db/database.cgi?did=data2&tid=list2&word=2&print=50&equal3=";
    url += GenreCodes.at(static_cast<std::size_t>(genreIndex));
    url += ";p=";
    url += std::to_string(page);
    return url;
}

// The download-ranking request for a piece's number (blanks removed).
inline std::string RankingUrl(std::string_view baseUrl, std::string_view number)
{
    std::string url(baseUrl);
    url += "dlrank/dlranklog.cgi?dl=";
    url += number;
    return url;
}

} // namespace orvel
