#pragma once

#include <functional>

#include <QDateTime>

namespace tolvane {

// The wall clock: what the user reads and may set.
using WallClock = std::function<QDateTime()>;
// Seconds of a clock that only moves forward with real time (the boot clock in the application).
using MonotonicSource = std::function<double()>;

QDateTime systemWallClock();
double systemMonotonicClock();

} // namespace tolvane
