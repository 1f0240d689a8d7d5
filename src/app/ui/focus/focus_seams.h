#pragma once

#include "base/clock_sources.h"

#include <chrono>
#include <functional>

#include <QDateTime>
#include <QTimeZone>

namespace tolvane {

// What the focus screen takes from the world besides the store, so tests can pin it. Any member left
// empty falls back to the real one.
struct FocusSeams {
    // The wall clock: ids of new schedules and which schedules are in their window.
    WallClock now;
    // The clock the store measures unlock waiting times on.
    MonotonicSource monotonic;
    // Runs the callback once on the main thread after the delay.
    std::function<void(std::chrono::milliseconds, std::function<void()>)> later;
    // A uniformly random number between 0 and 1.
    std::function<double()> draw;
    QTimeZone zone = QTimeZone::systemTimeZone();

    // The seams with every empty member filled by the real one.
    FocusSeams completed() const;
};

} // namespace tolvane
