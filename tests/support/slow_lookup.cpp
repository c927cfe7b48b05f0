// Preloaded into a test: makes the name lookup of any host whose name ends
// in ".slow.test" take ORVEL_SLOW_LOOKUP_SECONDS (default 3) and then find
// nothing, as a resolver that does not answer does. Every other lookup is
// the C library's own.

#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res)
{
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    const char* suffix = ".slow.test";
    if (node && std::strlen(node) >= std::strlen(suffix) &&
        std::strcmp(node + std::strlen(node) - std::strlen(suffix), suffix) == 0) {
        const char* seconds = std::getenv("ORVEL_SLOW_LOOKUP_SECONDS");
        sleep(seconds ? static_cast<unsigned>(std::atoi(seconds)) : 3u);
        return EAI_NONAME;
    }
    return real(node, service, hints, res);
}
