/*
 * Holds up to a set count of descriptors on /dev/null, closed together by release().
 */
#include "platform/descriptor_reserve.h"

#include <fcntl.h>
#include <unistd.h>

namespace tolvane {

DescriptorReserve::DescriptorReserve(int count)
    : m_count(count)
{
}

DescriptorReserve::~DescriptorReserve()
{
    release();
}

bool DescriptorReserve::fill()
{
    while (int(m_held.size()) < m_count) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        // Those already opened stay held, so a later fill() opens only the rest.
        if (fd < 0)
            return false;
        m_held.push_back(fd);
    }
    return true;
}

void DescriptorReserve::release()
{
    for (int fd : m_held)
        ::close(fd);
    m_held.clear();
}

} // namespace tolvane
