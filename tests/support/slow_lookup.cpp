// Preloaded into a test: makes the name lookup of any host whose name ends
// in ".slow.test" take ORVEL_SLOW_LOOKUP_SECONDS (default 3) and then find
// nothing, as a resolver that does not answer does; a name ending in
// ".twofold.test" finds two addresses, ::1 first and 127.0.0.1 second, as a
// site with a broken IPv6 route has them. Every other lookup is the C
// library's own.

#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool EndsWith(const char* node, const char* suffix)
{
    return node && std::strlen(node) >= std::strlen(suffix) &&
           std::strcmp(node + std::strlen(node) - std::strlen(suffix), suffix) == 0;
}

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res)
{
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (EndsWith(node, ".slow.test")) {
        const char* seconds = std::getenv("ORVEL_SLOW_LOOKUP_SECONDS");
        sleep(seconds ? static_cast<unsigned>(std::atoi(seconds)) : 3u);
        return EAI_NONAME;
    }
    if (EndsWith(node, ".twofold.test")) {
        struct addrinfo numeric = hints ? *hints : addrinfo{};
        numeric.ai_flags |= AI_NUMERICHOST;
        numeric.ai_family = AF_UNSPEC;
        struct addrinfo* first = nullptr;
        struct addrinfo* second = nullptr;
        if (real("::1", service, &numeric, &first) != 0)
            return EAI_NONAME;
        if (real("127.0.0.1", service, &numeric, &second) != 0) {
            freeaddrinfo(first);
            return EAI_NONAME;
        }
        struct addrinfo* last = first;
        while (last->ai_next)
            last = last->ai_next;
        last->ai_next = second;
        *res = first;
        return 0;
    }
    return real(node, service, hints, res);
}
