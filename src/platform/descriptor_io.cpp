/*
 * Retries reads and writes that a signal interrupted, leaving errno as the failed call set it.
 */
#include "platform/descriptor_io.h"

#include <cerrno>

namespace tolvane::DescriptorIo {

qint64 readSome(int fd, char* data, qint64 maximum, ReadCall read)
{
    for (;;) {
        const ssize_t count = read(fd, data, std::size_t(maximum));
        if (count >= 0)
            return count;
        if (errno != EINTR)
            return -1;
    }
}

bool writeAll(int fd, const char* data, qint64 size, WriteCall write)
{
    // A size of 0 succeeds without a call.
    qint64 offset = 0;
    while (offset < size) {
        const ssize_t count = write(fd, data + offset, std::size_t(size - offset));
        if (count < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, since repeating it might never move the offset on.
        if (count <= 0)
            return false;
        offset += count;
    }
    return true;
}

} // namespace tolvane::DescriptorIo
