#include "platform/byte_channel.h"

#include <cerrno>

#include <signal.h>
#include <unistd.h>

namespace tolvane {

qint64 FdChannel::read(char* data, qint64 maximum)
{
    for (;;) {
        const ssize_t count = ::read(m_fd, data, size_t(maximum));
        if (count >= 0)
            return count;
        if (errno != EINTR)
            return -1;
    }
}

bool FdChannel::writeAll(const char* data, qint64 size)
{
    qint64 offset = 0;
    while (offset < size) {
        const ssize_t count = ::write(m_fd, data + offset, size_t(size - offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        offset += count;
    }
    return true;
}

void ignoreBrokenPipeSignal()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

} // namespace tolvane
