// helper_flood SOCKET SHAPE THREADS: connects to the daemon in a loop from every thread until killed.
// Shapes: "close" connects and closes at once; "hold" keeps each connection until the daemon ends it;
// "request" sends a version request and reads until the end; "queue" keeps up to 64 connections per
// thread waiting at once, so the daemon's queue is never empty.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

sockaddr_un addressOf(const char* path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    return address;
}

int connectTo(const sockaddr_un& address, bool waitForRoom)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (waitForRoom ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void drainUntilClosed(int fd)
{
    char buffer[256];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

void loop(const sockaddr_un& address, const std::string& shape, std::latch& connected)
{
    static const char versionRequest[] = "\x14\x00\x00\x00{\"method\":\"version\"}";
    std::vector<pollfd> waiting;
    bool first = true;
    const auto taken = [&] {
        if (std::exchange(first, false))
            connected.count_down();
    };
    for (;;) {
        if (shape == "queue") {
            while (waiting.size() < 64) {
                const int fd = connectTo(address, false);
                if (fd < 0)
                    break;
                taken();
                waiting.push_back({fd, POLLIN, 0});
            }
            if (waiting.empty()) {
                ::usleep(1000);
                continue;
            }
            ::poll(waiting.data(), waiting.size(), 100);
            std::erase_if(waiting, [](const pollfd& item) {
                if (item.revents == 0)
                    return false;
                ::close(item.fd);
                return true;
            });
            continue;
        }
        const int fd = connectTo(address, true);
        if (fd < 0)
            continue;
        taken();
        if (shape == "hold")
            drainUntilClosed(fd);
        else if (shape == "request" && ::send(fd, versionRequest, sizeof versionRequest - 1, MSG_NOSIGNAL) >= 0)
            drainUntilClosed(fd);
        ::close(fd);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const sockaddr_un address = addressOf(argv[1]);
    const std::string shape = argv[2];
    const int count = std::max(std::atoi(argv[3]), 0);
    std::latch connected(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&] { loop(address, shape, connected); });
    // The flood is on once every thread has had a connection taken.
    connected.wait();
    std::puts("flooding");
    std::fflush(stdout);
    for (std::thread& thread : threads)
        thread.join();
    return 0;
}
