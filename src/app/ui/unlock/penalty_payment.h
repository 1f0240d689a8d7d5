#pragma once

#include "protection/unlock_challenge.h"

#include <chrono>
#include <functional>
#include <optional>

#include <QString>

namespace tolvane {

class StateStore;

// A simulated penalty payment that the store accepted for its unlock attempt in progress, settled a moment
// later for the screen it was confirmed on: the focus screen's penalty dialog or a block wall. Whichever
// screen it is, the payment releases only the session of the attempt it was confirmed for, and only while
// that attempt is still the store's and the session still forced.
class PenaltyPayment {
public:
    enum class Outcome {
        Released, // the session was released, the attempt ended and the toast shown
        Failed,   // the draw failed; a screen still showing it keeps the attempt for a retry
        Dropped,  // nothing left to release: the session ended or was released, or the attempt was replaced
    };

    static constexpr std::chrono::milliseconds settleDelay{1100};

    // The payment for the attempt the store holds now; none without one.
    static std::optional<PenaltyPayment> confirmed(const StateStore& store);

    // Draws the outcome (a draw above 0.3 succeeds) when there is something to release and applies it to the
    // store. `seen`: the screen still shows the payment. A failure nobody sees ends the attempt, as nobody is
    // left to retry it, unless a screen opened the attempt since.
    Outcome settle(StateStore& store, const std::function<double()>& draw, const QString& toast, bool seen) const;

private:
    PenaltyPayment(UnlockChallenge challenge, quint64 openings);
    bool attemptHeld(const StateStore& store) const;

    UnlockChallenge m_challenge;
    quint64 m_openings;
};

} // namespace tolvane
