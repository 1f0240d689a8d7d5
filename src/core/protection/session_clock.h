#pragma once

#include "base/clock_sources.h"

#include <QDateTime>

namespace tolvane {

// A countdown on the monotonic clock. Unsynchronised.
class SessionClock {
public:
    // Seconds of the boot clock; it keeps counting while the machine sleeps.
    static double monotonicNow();

    explicit SessionClock(double duration, MonotonicSource now = systemMonotonicClock);

    double elapsed() const;
    double remaining() const;
    bool isExpired() const;
    double total() const { return m_duration; }
    QDateTime endsAt() const;
    // A negative value shortens the countdown; nothing is clamped.
    void extend(double seconds);
    void reset(double duration);

private:
    double m_startedAt = 0;
    double m_duration = 0;
    MonotonicSource m_now;
};

} // namespace tolvane
