#include "net/url.h"

#include "base/ascii.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace orvel {

TUrlParts SplitUrl(std::string_view url)
{
    TUrlParts parts;
    constexpr std::string_view secureScheme = "https://";
    std::size_t hostStart = 7; // "http://"
    if (url.substr(0, secureScheme.size()) == secureScheme) {
        parts.secure = true;
        parts.port = 443;
        hostStart = secureScheme.size();
    }
    hostStart = std::min(hostStart, url.size());
    const std::size_t slash = url.find('/', hostStart);
    std::string_view host =
        url.substr(hostStart, slash == std::string_view::npos ? std::string_view::npos : slash - hostStart);
    // An IPv6 address is in brackets; its colons are not the port's.
    std::string_view port;
    bool hasPort = false;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) {
            host = {}; // an address whose bracket is not closed names no host
        } else {
            const std::string_view rest = host.substr(close + 1);
            hasPort = !rest.empty();
            // Anything after the address but ":port" is no port.
            port = !rest.empty() && rest.front() == ':' ? rest.substr(1) : std::string_view("x");
            host = host.substr(1, close - 1);
        }
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        hasPort = true;
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (hasPort) {
        int value = 0;
        bool valid = !port.empty() && port.size() <= 5;
        for (char c : port) {
            valid = valid && c >= '0' && c <= '9';
            // Only a short run of digits is added up, so it cannot overflow.
            if (valid)
                value = value * 10 + (c - '0');
        }
        parts.port = valid && value <= 65535 ? value : 0; // no port to connect to
    }
    parts.host = std::string(host);
    if (slash != std::string_view::npos) {
        for (char c : url.substr(slash)) {
            if (c == ' ')
                parts.path += "%20";
            else
                parts.path += c;
        }
    }
    return parts;
}

std::string TUrlParts::UrlHost() const
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

std::string TUrlParts::HostAndPort() const
{
    return UrlHost() + ":" + std::to_string(port);
}

std::string RequestUrl(std::string_view url)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    // The path begins after the scheme and the host; only it is encoded.
    std::size_t pathStart = 0;
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos)
        pathStart = std::min(url.find_first_of("/?#", scheme + 3), url.size());
    std::string request(url.substr(0, pathStart));
    const std::string_view path = url.substr(pathStart, url.find('#', pathStart) - pathStart);
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            request += '%';
            request += hex[byte >> 4];
            request += hex[byte & 15];
        } else {
            request += c;
        }
    }
    return request;
}

std::string ResolveLink(std::string_view base, std::string_view link)
{
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle)
        return {};
    // Any scheme is read, so that a link to another one can be told as
    // such; blanks pass, the request encodes them.
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS | CURLU_ALLOW_SPACE;
    if (curl_url_set(handle.get(), CURLUPART_URL, std::string(base).c_str(), flags) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, std::string(link).c_str(), flags) != CURLUE_OK)
        return {};
    char* resolved = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK || !resolved)
        return {};
    std::string result(resolved);
    curl_free(resolved);
    return result;
}

std::string UrlScheme(std::string_view url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    std::string scheme;
    for (const char c : url.substr(0, colon)) {
        const auto byte = static_cast<unsigned char>(c);
        const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        if (!letter && !(scheme.size() > 0 && ((byte >= '0' && byte <= '9') || c == '+' || c == '-' || c == '.')))
            return {};
        scheme += static_cast<char>(AsciiLower(byte));
    }
    return scheme;
}

} // namespace orvel
