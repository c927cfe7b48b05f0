#pragma once

#include <string>
#include <string_view>

namespace orvel {

// Host, port and request target of a URL, split the way the site's links
// are written: "https://" means port 443, anything else port 80 unless the
// host names one; blanks in the path become "%20". An IPv6 address is
// written in brackets ("http://[::1]:8642/"); host holds it without them.
// What a base address of the site must be is judged by it; requests are
// made by curl from the whole URL.
struct TUrlParts {
    std::string host;
    int port = 80;
    std::string path;
    bool secure = false;
    // "host:port", an IPv6 address in brackets, as the user's words name a
    // server.
    std::string HostAndPort() const;
    // The host as a URL writes it.
    std::string UrlHost() const;
};
TUrlParts SplitUrl(std::string_view url);

// The URL as a request sends it: the path as the link writes it, up to a
// fragment, which is not sent; bytes a request line cannot hold (controls,
// blanks, bytes from 0x7F up) percent-encoded, so that a link cannot add a
// line to the request. The scheme and host are left as they are.
std::string RequestUrl(std::string_view url);

// A link read from a page at base, made absolute as a browser makes it:
// relative ("/archives/a.lzh", "a.lzh"), protocol-relative
// ("//host/a.lzh", "../a.lzh" against the page's folder) or absolute in
// any letter case of its scheme; an absolute link's path stays as written.
// Empty when the link cannot be read as an address at all.
std::string ResolveLink(std::string_view base, std::string_view link);

// The scheme of an absolute URL in small letters ("http"); empty when it
// has none.
std::string UrlScheme(std::string_view url);

} // namespace orvel
