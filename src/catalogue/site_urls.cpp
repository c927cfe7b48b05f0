#include "catalogue/site_urls.h"

#include "base/ascii.h"
#include "net/url.h"

#include <algorithm>

namespace orvel {

std::string SiteBaseUrlProblem(std::string_view url)
{
    if (url.substr(0, 7) != "http://" && url.substr(0, 8) != "https://")
        return "It must begin with http:// or https://.";
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
        return "It must not hold blanks or control characters.";
    // Read as every request reads it: no port to connect to is port 0.
    const TUrlParts parts = SplitUrl(url);
    if (parts.host.empty())
        return "It must name a host, as in http://www.example.jp/.";
    if (parts.port == 0)
        return "Its port must be a number from 1 to 65535.";
    if (url.back() != '/')
        return "It must end with /.";
    return {};
}

std::string UnusableSiteAddress(std::string_view url, std::string_view where)
{
    std::string problem = SiteBaseUrlProblem(url);
    if (problem.empty())
        return problem;
    // "It must ... ." as a clause: "it must ...".
    problem[0] = static_cast<char>(AsciiLower(static_cast<unsigned char>(problem[0])));
    if (problem.back() == '.')
        problem.pop_back();
    return "the site address " + std::string(url) + std::string(where) + " is not usable: " + problem;
}

} // namespace orvel
