#pragma once

#include "base/clock_sources.h"

#include <memory>

#include <QDateTime>

namespace tolvane::test {

// A wall clock and a monotonic clock moved by the test. Copies share the same time.
class FakeClock {
public:
    FakeClock();

    WallClock wall() const;
    MonotonicSource monotonic() const;

    // Real time passes (also a sleep of the machine: the boot clock counts through it).
    void advance(double seconds);
    // Only the wall clock moves, as when the user sets it.
    void setWallForward(double seconds);

    double monotonicNow() const { return m_state->monotonic; }
    QDateTime wallNow() const { return m_state->wall; }

private:
    struct State {
        QDateTime wall;
        double monotonic = 0;
    };
    std::shared_ptr<State> m_state;
};

} // namespace tolvane::test
