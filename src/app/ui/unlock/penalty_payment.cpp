/*
 * Remembers the attempt a payment was confirmed for and, when settled, releases the session only
 * if that attempt still stands.
 */
#include "ui/unlock/penalty_payment.h"

#include "store/state_store.h"

namespace tolvane {
namespace {

// Inclusive: a draw of exactly 0.3 fails.
constexpr double failAtOrBelow = 0.3;

} // namespace

PenaltyPayment::PenaltyPayment(UnlockChallenge challenge, quint64 openings)
    : m_challenge(std::move(challenge))
    , m_openings(openings)
{
}

std::optional<PenaltyPayment> PenaltyPayment::confirmed(const StateStore& store)
{
    const std::optional<UnlockFlow>& flow = store.unlock();
    if (!flow)
        return std::nullopt;
    return PenaltyPayment(flow->challenge, store.unlockOpenings());
}

// The store drops its attempt whenever a session begins or ends, so the attempt stands for the session too.
bool PenaltyPayment::attemptHeld(const StateStore& store) const
{
    const std::optional<UnlockFlow>& flow = store.unlock();
    // Compares the challenge by value with the copy taken at confirmation, so a replaced attempt
    // no longer matches.
    return flow && flow->challenge == m_challenge;
}

PenaltyPayment::Outcome PenaltyPayment::settle(StateStore& store, const std::function<double()>& draw,
                                               const QString& toast, bool seen) const
{
    const FocusSession& session = store.state().focusSession;
    // Checked before the draw, so a dropped payment does not use one up.
    if (!attemptHeld(store) || !session.isActive() || !session.forced)
        return Outcome::Dropped;
    if (draw() <= failAtOrBelow) {
        // An unchanged count of openings means no screen has opened the attempt since
        // confirmation, so ending it takes it from nobody.
        if (!seen && store.unlockOpenings() == m_openings)
            store.cancelUnlock();
        return Outcome::Failed;
    }
    store.unlockSession();
    store.cancelUnlock();
    store.showToast(toast);
    return Outcome::Released;
}

} // namespace tolvane
