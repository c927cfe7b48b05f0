/*
 * Checks a site's base URL step by step and returns a message for the first problem found, or an
 * empty string when there is none.
 */
#include "update/site_urls.h"

#include <algorithm>

namespace orvel {

std::string SiteBaseUrlProblem(std::string_view url)
{
    std::string_view rest;
    for (const std::string_view scheme : {"http://", "https://"})
        if (url.substr(0, scheme.size()) == scheme)
            rest = url.substr(scheme.size());
    if (rest.data() == nullptr)
        return "It must begin with http:// or https://.";
    // Without the cast, bytes from 0x80 up could be negative and count as control characters.
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
        return "It must not hold blanks or control characters.";
    const std::string_view host = rest.substr(0, rest.find('/'));
    const std::string_view name = host.substr(0, host.find(':'));
    if (name.empty())
        return "It must name a host, as in http://www.example.jp/.";
    if (name.size() != host.size()) {
        const std::string_view port = host.substr(name.size() + 1);
        // Five digits at most keep std::stoi within int.
        const bool digits = !port.empty() && port.size() <= 5 &&
                            std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535)
            return "Its port must be a number from 1 to 65535.";
    }
    if (url.back() != '/')
        return "It must end with /.";
    return {};
}

} // namespace orvel
