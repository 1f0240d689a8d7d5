/*
 * Carries a confirmed penalty payment through its timed steps: settle() takes a snapshot,
 * settled() applies it to the store and reports the outcome, and closing() clears the wall away
 * after a success. Each step looks the wall up again, since it can be deleted, closed or shown
 * anew during a delay.
 */
#include "ui/wall/wall_payments.h"

#include "store/state_store.h"
#include "ui/unlock/penalty_payment.h"
#include "ui/wall/block_wall_flow.h"

#include <QPointer>
#include <QRandomGenerator>

namespace tolvane {

// Copied from step to step. The QPointer turns null when the wall's flow is deleted, and the
// appearance number tells a wall shown anew from the one confirmed on.
struct WallPayments::Payment {
    QPointer<BlockWallFlow> wall;
    quint64 appearance;
    quint64 payload;
    PenaltyPayment payment;

    // The wall it was confirmed on, while that still shows the same appearance.
    BlockWallFlow* shownWall() const { return wall && wall->shows(appearance) ? wall.data() : nullptr; }
};

// A given timer source is held by reference, so it must outlive this object.
WallPayments::WallPayments(StateStore& store, TimerSource* timers, std::function<double()> draw, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_timers(timers ? *timers : QtTimerSource::instance())
    , m_draw(draw ? std::move(draw) : [] { return QRandomGenerator::global()->generateDouble(); })
{
}

WallPayments::~WallPayments() = default;

void WallPayments::settle(BlockWallFlow& wall)
{
    const std::optional<PenaltyPayment> payment = PenaltyPayment::confirmed(m_store);
    if (!payment)
        return;
    const Payment confirmed{&wall, wall.appearance(), wall.payload(), *payment};
    later(PenaltyPayment::settleDelay, [this, confirmed] { settled(confirmed); });
}

void WallPayments::settled(const Payment& payment)
{
    const bool seen = payment.shownWall() != nullptr;
    const PenaltyPayment::Outcome outcome =
        payment.payment.settle(m_store, m_draw, QStringLiteral("支付成功 · 已解除严格模式"), seen);
    BlockWallFlow* wall = payment.shownWall(); // asked again: the store's changes reach the wall at once
    if (!wall)
        return;
    switch (outcome) {
    case PenaltyPayment::Outcome::Released:
        wall->paymentSucceeded();
        later(closeDelay, [this, payment] { closing(payment); });
        break;
    case PenaltyPayment::Outcome::Failed:
        wall->paymentFailed();
        break;
    case PenaltyPayment::Outcome::Dropped:
        wall->paymentDropped();
        break;
    }
}

void WallPayments::closing(const Payment& payment)
{
    BlockWallFlow* wall = payment.shownWall();
    if (!wall)
        return;
    wall->dismissUnlock();
    // A payment confirmed on payload 4 leaves the wall up if payload 5 has replaced it; only the
    // unlock entry is closed then.
    if (wall->payload() == payment.payload)
        wall->close();
}

void WallPayments::later(std::chrono::milliseconds delay, std::function<void()> step)
{
    // A timer that has fired goes at the next step, never from inside its own callback.
    std::erase_if(
        m_steps, [this](const std::unique_ptr<Timer>& timer) { return !timer->isActive() && timer.get() != m_firing; });
    // The timer lives on the heap, so this pointer stays valid when the vector grows.
    Timer* timer = m_steps.emplace_back(m_timers.createTimer()).get();
    QPointer<WallPayments> self(this);
    timer->start(delay, false, [self, timer, step = std::move(step)] {
        // settled() calls later() from inside this step, and m_firing keeps the cleanup there from
        // deleting the running timer.
        self->m_firing = timer;
        step();
        // The step may have destroyed this object, so the mark is cleared only if it still exists.
        if (self)
            self->m_firing = nullptr;
    });
}

} // namespace tolvane
