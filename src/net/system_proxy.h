#pragma once

#include <string>
#include <vector>

namespace orvel {

// A way to a URL: a proxy as curl is given it ("http://user:pass@host:3128",
// "socks4://...", "https://...", "socks5h://..."), or direct (empty url).
struct TProxyRoute {
    std::string url;
    // "host:port", without credentials, as the user's words name it.
    std::string shown;
    std::string host;
    // It names a user and password for the proxy's challenge.
    bool credentials = false;
    bool Direct() const { return url.empty(); }
};

// The system's ways to url, best first, as the desktop has them: the
// environment (http_proxy, https_proxy, no_proxy), the desktop's settings
// and a proxy auto-configuration, read by libproxy (what Qt's own proxy
// factory reads on this platform, without dropping the kinds Qt cannot
// speak). Never empty: direct when nothing says otherwise.
std::vector<TProxyRoute> SystemProxiesFor(const std::string& url);

} // namespace orvel
