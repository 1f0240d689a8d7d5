// Resolves names the way every program on the machine does, but from a hosts file of the test's own: in a
// private mount namespace that file lies over /etc/hosts and the name service reads the hosts file alone, so
// nothing leaves the machine. Prints one line per answer, "<name> <family> <address>", or "<name> <family>
// none". Exits 77 where this process may not make the namespace (not root, no mounts allowed).
//
//     resolve_names HOSTS_FILE NAME...

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int cannotIsolate = 77;

bool bind(const char* source, const char* target)
{
    return ::mount(source, target, nullptr, MS_BIND, nullptr) == 0;
}

// A file whose only content is the name service's order for host names.
std::string filesOnlyConfiguration()
{
    char path[] = "/tmp/tolvane-nsswitch-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return {};
    const char text[] = "hosts: files\n";
    const bool written = ::write(fd, text, sizeof text - 1) == ssize_t(sizeof text - 1);
    ::close(fd);
    if (!written) {
        ::unlink(path);
        return {};
    }
    return path;
}

bool isolate(const char* hosts)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const std::string configuration = filesOnlyConfiguration();
    if (configuration.empty())
        return false;
    const bool bound = bind(configuration.c_str(), "/etc/nsswitch.conf") && bind(hosts, "/etc/hosts");
    ::unlink(configuration.c_str());
    // A name-service cache daemon would answer from the machine's own configuration.
    struct stat cache {};
    if (bound && ::stat("/run/nscd", &cache) == 0)
        return ::mount("none", "/run/nscd", "tmpfs", 0, nullptr) == 0;
    return bound;
}

void resolve(const char* name, int family, const char* label)
{
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) {
        std::printf("%s %s none\n", name, label);
        return;
    }
    for (const addrinfo* at = found; at; at = at->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* address = at->ai_family == AF_INET
                                  ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(at->ai_addr)->sin_addr)
                                  : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(at->ai_addr)->sin6_addr);
        ::inet_ntop(at->ai_family, address, text, sizeof text);
        std::printf("%s %s %s\n", name, label, text);
    }
    ::freeaddrinfo(found);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: resolve_names HOSTS_FILE NAME...\n");
        return 2;
    }
    if (!isolate(argv[1])) {
        std::fprintf(stderr, "resolve_names: cannot make a private mount namespace: %s\n", std::strerror(errno));
        return cannotIsolate;
    }
    for (int i = 2; i < argc; ++i) {
        resolve(argv[i], AF_INET, "ipv4");
        resolve(argv[i], AF_INET6, "ipv6");
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
