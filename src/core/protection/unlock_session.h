#pragma once

#include "base/clock_sources.h"

#include <optional>

#include <QDateTime>

namespace tolvane {

// The short window after a successful check. It runs on the monotonic clock, so setting the wall clock
// forward cannot close it early or keep it open; the wall clock only dates its end for display.
// No lock: it is reached only through the password manager.
class UnlockSession {
public:
    UnlockSession(double ttl, MonotonicSource monotonic = systemMonotonicClock, WallClock now = systemWallClock);

    // Every call starts a full new window.
    void unlock();
    void lock();
    bool isUnlocked() const;
    // Seconds left, never negative.
    double remaining() const;
    // The end of the window while it is open.
    std::optional<QDateTime> expiresAtDate() const;

private:
    double m_ttl;
    MonotonicSource m_monotonic;
    WallClock m_now;
    std::optional<double> m_expiresAt;
};

} // namespace tolvane
