#pragma once

#include "base/clock_sources.h"

#include <mutex>

#include <QDateTime>

namespace tolvane {

// Detects changes of the wall clock by comparing how far it and the monotonic clock moved between two
// readings. The boot clock counts through a suspend, so a sleep moves both clocks alike and is not
// taken for a clock change. One guard serves the blocking engine's check and the running session's
// tick, on their two threads: each sample reads and moves the one baseline under its lock, so a change
// is found by one sample only, whichever comes first.
class TimeGuard {
public:
    static constexpr double tolerance = 2.0;

    struct Sample {
        double wallDelta = 0;
        double monotonicDelta = 0;
        bool drifted = false;
        // Positive when the wall clock moved forward more than real time, negative when set back.
        double drift = 0;

        bool operator==(const Sample&) const = default;
    };

    explicit TimeGuard(WallClock now = systemWallClock, MonotonicSource monotonic = systemMonotonicClock);

    // Measures from the previous reading and makes this one the next baseline, so each change is
    // reported by one sample only.
    Sample sample();
    void reset();

private:
    std::mutex m_lock;
    QDateTime m_lastWall;
    double m_lastMonotonic = 0;
    const WallClock m_now;
    const MonotonicSource m_monotonic;
};

} // namespace tolvane
