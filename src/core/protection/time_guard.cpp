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
    m_lastWall = m_now();
    m_lastMonotonic = m_monotonic();
}

} // namespace tolvane
