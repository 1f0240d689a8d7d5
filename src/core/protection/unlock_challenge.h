#pragma once

#include "base/clock_sources.h"
#include "model/unlock_policy.h"

#include <optional>

#include <QString>

namespace tolvane {

// One attempt in progress to end a locked session early: what must be done (from the normalised policy),
// the phrase to copy, the start and which parts are done. Times are seconds of the monotonic clock, so the
// waiting time cannot be skipped by setting the wall clock forward. A value in memory only.
struct UnlockChallenge {
    UnlockPolicy policy;
    QString phrase;
    double startedAt = 0;
    bool passwordSatisfied = false;
    bool textSatisfied = false;

    // Without a phrase one is drawn with the policy's number of words.
    explicit UnlockChallenge(const UnlockPolicy& policy, double startedAt = systemMonotonicClock(),
                             std::optional<QString> phrase = std::nullopt);

    // n clamped to 3...30 entries of a random permutation of the word list, joined by single spaces.
    static QString makePhrase(qint64 words);

    // "requires" is a keyword of the language.
    bool requiresMechanism(UnlockMechanism mechanism) const;
    double remainingDelay(double now = systemMonotonicClock()) const;
    bool delayElapsed(double now = systemMonotonicClock()) const;
    // True without the text mechanism (and then changes nothing). Case, and leading, trailing and repeated
    // white space do not matter; a phrase once accepted stays accepted.
    bool submitText(const QString& text);
    // The caller has checked the password.
    void markPasswordSatisfied();
    bool isComplete(double now = systemMonotonicClock()) const;
    // The status line under the unlock inputs.
    QString describe(double now = systemMonotonicClock()) const;

    bool operator==(const UnlockChallenge&) const = default;
};

} // namespace tolvane
