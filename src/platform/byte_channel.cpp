/*
 * Carries channel traffic over a file descriptor, handing the system's read and write to
 * DescriptorIo.
 */
#include "platform/byte_channel.h"

#include "platform/descriptor_io.h"

#include <signal.h>
#include <unistd.h>

namespace tolvane {

qint64 FdChannel::read(char* data, qint64 maximum)
{
    return DescriptorIo::readSome(m_fd, data, maximum, ::read);
}

bool FdChannel::writeAll(const char* data, qint64 size)
{
    return DescriptorIo::writeAll(m_fd, data, size, ::write);
}

void ignoreBrokenPipeSignal()
{
    struct sigaction action {};
    // Process-wide: a write whose reader has gone now fails with EPIPE instead of killing the
    // process.
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

} // namespace tolvane
