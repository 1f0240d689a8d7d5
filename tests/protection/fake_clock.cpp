/*
 * Hands out time sources that read one shared state, so moving the clock shows at once in sources
 * handed out earlier.
 */
#include "fake_clock.h"

#include <cmath>

namespace tolvane::test {

FakeClock::FakeClock()
    : m_state(std::make_shared<State>(State{QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC), 1000.0}))
{
}

WallClock FakeClock::wall() const
{
    // The captured pointer keeps the state alive even after the FakeClock is gone.
    return [state = m_state] { return state->wall; };
}

MonotonicSource FakeClock::monotonic() const
{
    return [state = m_state] { return state->monotonic; };
}

void FakeClock::advance(double seconds)
{
    m_state->monotonic += seconds;
    // Rounds to whole milliseconds: 0.001 seconds adds 1.
    m_state->wall = m_state->wall.addMSecs(qint64(std::llround(seconds * 1000)));
}

void FakeClock::setWallForward(double seconds)
{
    m_state->wall = m_state->wall.addMSecs(qint64(std::llround(seconds * 1000)));
}

} // namespace tolvane::test
