/*
 * Counts down from a start reading of the given time source; expiry and the end date both derive
 * from remaining, which stops at zero.
 */
#include "protection/session_clock.h"

#include "platform/monotonic_clock.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

double SessionClock::monotonicNow()
{
    return MonotonicClock::now();
}

SessionClock::SessionClock(double duration, MonotonicSource now)
    : m_duration(duration)
    , m_now(std::move(now))
{
    // Set in the body because m_now is declared after m_startedAt and so is initialised later.
    m_startedAt = m_now();
}

double SessionClock::elapsed() const
{
    return std::max(0.0, m_now() - m_startedAt);
}

double SessionClock::remaining() const
{
    return std::max(0.0, m_duration - elapsed());
}

bool SessionClock::isExpired() const
{
    return remaining() <= 0;
}

QDateTime SessionClock::endsAt() const
{
    return systemWallClock().addMSecs(qint64(std::llround(remaining() * 1000)));
}

// The start stays: with 10 seconds set and 15 elapsed, adding 3 leaves the countdown expired.
void SessionClock::extend(double seconds)
{
    m_duration += seconds;
}

void SessionClock::reset(double duration)
{
    m_duration = duration;
    m_startedAt = m_now();
}

} // namespace tolvane
