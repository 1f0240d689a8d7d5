// churn_spawner COUNT SECONDS BYTES: keeps COUNT processes of this user alive, each started with two
// arguments of BYTES bytes and living SECONDS seconds, a new one started as each ends, until it is sent the
// terminate signal; then it kills and reaps those still alive. A child is this program again, started as
// "churn-child --live SECONDS A B".
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int)
{
    stopping = 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--live") == 0) {
        ::sleep(unsigned(std::atoi(argv[2])));
        return 0;
    }
    if (argc != 4)
        return 2;
    const int count = std::atoi(argv[1]);
    std::string seconds = argv[2];
    std::string first(std::size_t(std::atol(argv[3])), 'a');
    std::string second(first.size(), 'b');
    std::string name = "churn-child";
    std::string live = "--live";
    char* arguments[] = {name.data(), live.data(), seconds.data(), first.data(), second.data(), nullptr};
    char self[4096];
    const ssize_t size = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (size <= 0)
        return 1;
    self[size] = '\0';

    struct sigaction action {};
    action.sa_handler = stop;
    ::sigaction(SIGTERM, &action, nullptr);
    std::set<pid_t> alive;
    while (!stopping) {
        while (int(alive.size()) < count && !stopping) {
            pid_t child = 0;
            if (::posix_spawn(&child, self, nullptr, nullptr, arguments, environ) != 0)
                break;
            alive.insert(child);
        }
        // Interrupted by the terminate signal, or one ended.
        const pid_t ended = ::waitpid(-1, nullptr, 0);
        if (ended > 0)
            alive.erase(ended);
    }
    // Only its own children, not yet reaped, so no other process can hold their ids.
    for (const pid_t child : alive)
        ::kill(child, SIGKILL);
    for (const pid_t child : alive)
        ::waitpid(child, nullptr, 0);
    return 0;
}
