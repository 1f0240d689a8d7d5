/*
 * Keeps recent unlock attempts and derives the cooldown from them. record() adds an attempt and
 * then either lifts the cooldown or, with enough recent failures, sets its end; the queries
 * compare that end with the current monotonic time. record() refuses nothing itself, so callers
 * ask isCoolingDown() before they accept an attempt.
 */
#include "protection/attempt_tracker.h"

#include "base/identifiers.h"
#include "model/unlock_policy.h"

#include <algorithm>

namespace tolvane {

AttemptTracker::AttemptTracker(MonotonicSource monotonic, WallClock now)
    : m_monotonic(std::move(monotonic))
    , m_now(std::move(now))
{
}

void AttemptTracker::record(bool succeeded, std::optional<QString> reason)
{
    const double at = m_monotonic();
    m_attempts.push_back({UnlockAttempt{newUuidText(), m_now(), succeeded, std::move(reason)}, at});
    while (m_attempts.size() > std::size_t(UnlockConstants::maxTrackedAttempts))
        m_attempts.pop_front();
    // A success ends the cooldown, but earlier failures stay in the history and still count within
    // the window.
    if (succeeded) {
        m_cooldownUntil.reset();
        return;
    }
    // The new failure is already counted. Failures at 0, 100 and 200 seconds set the end to 230;
    // another at 240 moves it to 270.
    if (recentFailureCount() >= UnlockConstants::failuresBeforeCooldown)
        m_cooldownUntil = at + UnlockConstants::cooldownSeconds;
}

int AttemptTracker::recentFailureCount() const
{
    const double cutoff = m_monotonic() - UnlockConstants::failureWindow;
    return int(std::count_if(m_attempts.begin(), m_attempts.end(), [cutoff](const Entry& entry) {
        // A failure exactly 300 seconds old still counts.
        return !entry.attempt.succeeded && entry.monotonicAt >= cutoff;
    }));
}

double AttemptTracker::cooldownRemaining() const
{
    if (!m_cooldownUntil)
        return 0;
    // An expired end stays stored, so the negative difference is cut to 0.
    return std::max(0.0, *m_cooldownUntil - m_monotonic());
}

bool AttemptTracker::isCoolingDown() const
{
    return cooldownRemaining() > 0;
}

std::vector<UnlockAttempt> AttemptTracker::recent() const
{
    std::vector<UnlockAttempt> result;
    result.reserve(m_attempts.size());
    for (auto it = m_attempts.rbegin(); it != m_attempts.rend(); ++it)
        result.push_back(it->attempt);
    return result;
}

AttemptTracker::Summary AttemptTracker::summary() const
{
    Summary result;
    for (const Entry& entry : m_attempts)
        ++(entry.attempt.succeeded ? result.successes : result.failures);
    result.coolingDown = isCoolingDown();
    return result;
}

void AttemptTracker::clear()
{
    m_attempts.clear();
    m_cooldownUntil.reset();
}

} // namespace tolvane
