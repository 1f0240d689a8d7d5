#include "protection/time_guard.h"

#include <cmath>

namespace tolvane {

TimeGuard::TimeGuard(WallClock now, MonotonicSource monotonic)
    : m_now(std::move(now))
    , m_monotonic(std::move(monotonic))
{
    reset();
}

TimeGuard::Sample TimeGuard::sample()
{
    std::lock_guard guard(m_lock);
    const QDateTime wall = m_now();
    const double monotonic = m_monotonic();
    Sample result;
    result.wallDelta = double(m_lastWall.msecsTo(wall)) / 1000.0;
    result.monotonicDelta = monotonic - m_lastMonotonic;
    result.drift = result.wallDelta - result.monotonicDelta;
    result.drifted = std::abs(result.drift) > tolerance;
    m_lastWall = wall;
    m_lastMonotonic = monotonic;
    return result;
}

void TimeGuard::reset()
{
    std::lock_guard guard(m_lock);
    m_lastWall = m_now();
    m_lastMonotonic = m_monotonic();
}

} // namespace tolvane
