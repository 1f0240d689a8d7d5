/*
 * Reads the boot clock as fractional seconds, falling back to CLOCK_MONOTONIC where the kernel
 * refuses CLOCK_BOOTTIME.
 */
#include "platform/monotonic_clock.h"

#include <time.h>

namespace tolvane::MonotonicClock {

double now()
{
    timespec reading{};
    if (clock_gettime(CLOCK_BOOTTIME, &reading) != 0)
        clock_gettime(CLOCK_MONOTONIC, &reading);
    return double(reading.tv_sec) + double(reading.tv_nsec) / 1e9;
}

} // namespace tolvane::MonotonicClock
