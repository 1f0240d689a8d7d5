/*
 * The constructor clears three capabilities from the calling thread's effective set, and the
 * destructor puts the saved word back. The permitted set is left alone, which is what allows
 * raising them again.
 */
#include "support/file_override.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

constexpr unsigned overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool readCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

WithoutFileOverride::WithoutFileOverride()
{
    // Version 3 sets are 64 bits wide, passed as two 32-bit words. The three masks lie in the
    // first, so data[1] goes back as it was read.
    __user_cap_data_struct data[2]{};
    if (!readCapabilities(data) || (data[0].effective & overrides) == 0)
        return;
    m_savedEffective = data[0].effective;
    data[0].effective &= ~overrides;
    m_dropped = writeCapabilities(data);
}

WithoutFileOverride::~WithoutFileOverride()
{
    if (!m_dropped)
        return;
    __user_cap_data_struct data[2]{};
    if (!readCapabilities(data))
        return;
    data[0].effective = m_savedEffective;
    writeCapabilities(data);
}

} // namespace tolvane::test
