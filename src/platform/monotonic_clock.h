#pragma once

namespace tolvane::MonotonicClock {

// Seconds of the boot clock (CLOCK_BOOTTIME). It keeps counting while the machine sleeps and cannot be
// set, so neither a suspend nor a changed wall clock moves it against real time.
double now();

} // namespace tolvane::MonotonicClock
