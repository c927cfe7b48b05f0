#include "net/system_proxy.h"

#include "base/ascii.h"
#include "net/url.h"

#include <curl/curl.h>
#include <proxy.h>

#include <memory>
#include <mutex>

namespace orvel {

namespace {

TProxyRoute RouteOf(std::string proxy)
{
    // The desktop's "socks" names no version; SOCKS 5, with the name
    // looked up by the proxy, is what a desktop's own programs speak
    // first (curl would take it for SOCKS 4).
    if (UrlScheme(proxy) == "socks")
        proxy = "socks5h" + proxy.substr(proxy.find(':'));
    TProxyRoute route;
    route.url = proxy;
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    char* host = nullptr;
    char* port = nullptr;
    if (handle && curl_url_set(handle.get(), CURLUPART_URL, proxy.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        route.host = host;
        // Brackets of an IPv6 address are the host's in curl's answer.
        if (route.host.size() > 2 && route.host.front() == '[')
            route.host = route.host.substr(1, route.host.size() - 2);
        route.shown = host;
        if (curl_url_get(handle.get(), CURLUPART_PORT, &port, 0) == CURLUE_OK)
            route.shown += std::string(":") + port;
        char* user = nullptr;
        route.credentials = curl_url_get(handle.get(), CURLUPART_USER, &user, 0) == CURLUE_OK && user && *user;
        curl_free(user);
    } else {
        route.shown = proxy;
        route.host = proxy;
    }
    curl_free(host);
    curl_free(port);
    return route;
}

} // namespace

std::vector<TProxyRoute> SystemProxiesFor(const std::string& url)
{
    // One factory for the program, never destroyed: making one reads the
    // desktop's configuration, and libproxy's calls are serialised.
    static std::mutex mutex;
    static pxProxyFactory* const factory = px_proxy_factory_new();
    std::vector<TProxyRoute> routes;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        char** proxies = factory ? px_proxy_factory_get_proxies(factory, url.c_str()) : nullptr;
        for (int i = 0; proxies && proxies[i]; ++i) {
            const std::string proxy = proxies[i];
            if (UrlScheme(proxy) == "direct")
                routes.push_back({});
            else if (!proxy.empty())
                routes.push_back(RouteOf(proxy));
        }
        if (proxies)
            px_proxy_factory_free_proxies(proxies);
    }
    if (routes.empty())
        routes.push_back({});
    return routes;
}

} // namespace orvel
