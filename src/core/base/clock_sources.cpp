/*
 * Reads the two system clocks, in signatures that fit WallClock and MonotonicSource.
 */
#include "base/clock_sources.h"

#include "platform/monotonic_clock.h"

namespace tolvane {

QDateTime systemWallClock()
{
    return QDateTime::currentDateTimeUtc();
}

double systemMonotonicClock()
{
    return MonotonicClock::now();
}

} // namespace tolvane
