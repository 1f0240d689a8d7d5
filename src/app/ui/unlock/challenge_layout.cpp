/*
 * Turns an unlock flow and a moment into a plain value that says what to show, without touching
 * widgets or the flow.
 */
#include "ui/unlock/challenge_layout.h"

#include <cmath>

namespace tolvane {

ChallengeLayout ChallengeLayout::of(const std::optional<UnlockFlow>& flow, double now)
{
    ChallengeLayout layout;
    if (!flow)
        return layout;
    const UnlockChallenge& c = flow->challenge;
    const bool needsPassword = c.requiresMechanism(UnlockMechanism::Password);
    layout.visible = true;
    layout.password = needsPassword && !c.passwordSatisfied;
    layout.phrase = c.requiresMechanism(UnlockMechanism::Text) && !c.textSatisfied;
    // Depends on whether a password is required, not on whether its field still shows, so the gap
    // stays once the password is satisfied.
    layout.phraseTopPadding = needsPassword ? 10 : 0;
    layout.delay = c.requiresMechanism(UnlockMechanism::Delay);
    if (layout.delay) {
        const double remaining = c.remainingDelay(now);
        layout.waiting = remaining > 0;
        // Rounded up, so 12.1 shows 13 and the last fraction still shows 1.
        if (layout.waiting)
            layout.delaySeconds = QStringLiteral("%1 秒").arg(qint64(std::ceil(remaining)));
    }
    layout.status = flow->status(now);
    layout.statusIsError = flow->error.has_value();
    return layout;
}

// Without a flow there is nothing to wait for, which counts as ready.
bool unlockReady(const std::optional<UnlockFlow>& flow, double now)
{
    return !flow || flow->challenge.remainingDelay(now) <= 0;
}

} // namespace tolvane
