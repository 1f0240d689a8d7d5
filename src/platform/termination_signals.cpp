#include "platform/termination_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace tolvane::TerminationSignals {
namespace {

constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe, which keeps it until the event loop reads it.
void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

} // namespace

void install()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t quit;
    sigemptyset(&quit);
    // SIGHUP too: a closed terminal or the end of the login session must still save the state.
    for (const int number : quitSignals) {
        ::sigaction(number, &action, nullptr);
        sigaddset(&quit, number);
    }
    // A parent that started this process with them blocked would otherwise keep them from it for good; one
    // already pending arrives here, and the handler keeps it for the event loop.
    ::sigprocmask(SIG_UNBLOCK, &quit, nullptr);
}

void listen(QObject* context, std::function<void()> handler)
{
    if (signalPipe[1] < 0)
        return;
    // The notifier is level-triggered: bytes written before it existed wake the first round of the loop.
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char buffer[16];
        while (::read(signalPipe[1], buffer, sizeof buffer) > 0) {
        }
        handler();
    });
}

} // namespace tolvane::TerminationSignals
