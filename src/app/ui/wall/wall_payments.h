#pragma once

#include "base/timer_source.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>

namespace tolvane {

class BlockWallFlow;
class StateStore;

// The simulated penalty payments confirmed on block walls. The window hides and deletes its wall whenever
// the user leaves it, so the payments are settled here, by an owner that outlives the wall: 1.1 s after
// its confirmation a payment is settled (PenaltyPayment) whether the wall is still shown or not. Only the
// wall it was confirmed on, while it still shows that appearance, hears the outcome, and only that wall's
// own payload is closed 0.9 s after a success.
class WallPayments final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds closeDelay{900};

    // `timers` none: real Qt timers; `draw` none: uniform in [0, 1].
    explicit WallPayments(StateStore& store, TimerSource* timers = nullptr, std::function<double()> draw = {},
                          QObject* parent = nullptr);
    ~WallPayments() override;

    // Settles, PenaltyPayment::settleDelay from now, the payment that the store has just accepted for its attempt in
    // progress, confirmed on `wall`.
    void settle(BlockWallFlow& wall);

private:
    struct Payment;

    void settled(const Payment& payment);
    void closing(const Payment& payment);
    void later(std::chrono::milliseconds delay, std::function<void()> step);

    StateStore& m_store;
    TimerSource& m_timers;
    std::function<double()> m_draw;
    std::vector<std::unique_ptr<Timer>> m_steps;
    const Timer* m_firing = nullptr;
};

} // namespace tolvane
