#include "ui/wall/wall_payments.h"

#include "protection/unlock_challenge.h"
#include "store/state_store.h"
#include "ui/wall/block_wall_flow.h"

#include <QPointer>
#include <QRandomGenerator>

namespace tolvane {

struct WallPayments::Payment {
    QPointer<BlockWallFlow> wall;
    quint64 appearance;
    quint64 payload;
    UnlockChallenge challenge;
    quint64 openings; // the store's unlockOpenings() at the confirmation

    // The wall it was confirmed on, while that still shows the same appearance.
    BlockWallFlow* shownWall() const { return wall && wall->shows(appearance) ? wall.data() : nullptr; }
};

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
    const std::optional<UnlockFlow>& flow = m_store.unlock();
    if (!flow)
        return;
    const Payment payment{&wall, wall.appearance(), wall.payload(), flow->challenge, m_store.unlockOpenings()};
    later(settleDelay, [this, payment] { settled(payment); });
}

// Only the session, and the attempt, that the payment was confirmed for may be released by it.
bool WallPayments::releasable(const Payment& payment) const
{
    const FocusSession& session = m_store.state().focusSession;
    const std::optional<UnlockFlow>& flow = m_store.unlock();
    return flow && flow->challenge == payment.challenge && session.isActive() && session.forced;
}

void WallPayments::settled(const Payment& payment)
{
    const bool success = m_draw() > failAtOrBelow;
    if (!success) {
        if (BlockWallFlow* wall = payment.shownWall()) {
            wall->paymentFailed();
            return;
        }
        // Nobody can retry it: the wall it was confirmed on is gone. An attempt that a screen opened
        // since (the focus screen's unlock, a later wall) is that screen's now.
        const std::optional<UnlockFlow>& flow = m_store.unlock();
        if (flow && flow->challenge == payment.challenge && m_store.unlockOpenings() == payment.openings)
            m_store.cancelUnlock();
        return;
    }
    if (!releasable(payment)) {
        if (BlockWallFlow* wall = payment.shownWall())
            wall->dismissUnlock();
        return;
    }
    m_store.unlockSession();
    m_store.cancelUnlock();
    BlockWallFlow* wall = payment.shownWall();
    if (wall)
        wall->paymentSucceeded();
    m_store.showToast(QStringLiteral("支付成功 · 已解除严格模式"));
    if (wall)
        later(closeDelay, [this, payment] { closing(payment); });
}

void WallPayments::closing(const Payment& payment)
{
    BlockWallFlow* wall = payment.shownWall();
    if (!wall)
        return;
    wall->dismissUnlock();
    if (wall->payload() == payment.payload)
        wall->close();
}

void WallPayments::later(std::chrono::milliseconds delay, std::function<void()> step)
{
    // A timer that has fired goes at the next step, never from inside its own callback.
    std::erase_if(
        m_steps, [this](const std::unique_ptr<Timer>& timer) { return !timer->isActive() && timer.get() != m_firing; });
    Timer* timer = m_steps.emplace_back(m_timers.createTimer()).get();
    QPointer<WallPayments> self(this);
    timer->start(delay, false, [self, timer, step = std::move(step)] {
        self->m_firing = timer;
        step();
        if (self)
            self->m_firing = nullptr;
    });
}

} // namespace tolvane
