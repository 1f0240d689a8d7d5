#pragma once

#include "base/clock_sources.h"
#include "protection/unlock_attempt.h"

#include <deque>
#include <optional>
#include <vector>

namespace tolvane {

// The in-memory history of unlock attempts that decides the cooldown: three failures within five
// minutes block further attempts for thirty seconds. The window and the cooldown are measured on the
// monotonic clock, so setting the wall clock forward cannot end them; the wall clock only dates the
// attempts. Main thread only.
class AttemptTracker {
public:
    struct Summary {
        int failures = 0;
        int successes = 0;
        bool coolingDown = false;

        bool operator==(const Summary&) const = default;
    };

    explicit AttemptTracker(MonotonicSource monotonic = systemMonotonicClock, WallClock now = systemWallClock);

    void record(bool succeeded, std::optional<QString> reason = std::nullopt);
    int recentFailureCount() const;
    double cooldownRemaining() const;
    bool isCoolingDown() const;
    // Newest first.
    std::vector<UnlockAttempt> recent() const;
    // Over the whole kept history, with no time limit.
    Summary summary() const;
    void clear();

private:
    struct Entry {
        UnlockAttempt attempt;
        double monotonicAt = 0;
    };

    MonotonicSource m_monotonic;
    WallClock m_now;
    std::deque<Entry> m_attempts;
    std::optional<double> m_cooldownUntil;
};

} // namespace tolvane
