#include "ui/wall/block_wall_flow.h"

#include "model/constants.h"
#include "store/state_store.h"

#include <QPointer>
#include <QRandomGenerator>

namespace tolvane {
namespace {

BlockWallSeams withDefaults(BlockWallSeams seams)
{
    if (!seams.monotonic)
        seams.monotonic = systemMonotonicClock;
    if (!seams.timers)
        seams.timers = &QtTimerSource::instance();
    if (!seams.draw)
        seams.draw = [] { return QRandomGenerator::global()->generateDouble(); };
    return seams;
}

} // namespace

BlockWallFlow::BlockWallFlow(StateStore& store, BlockWallSeams seams, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_seams(withDefaults(std::move(seams)))
    , m_settleTimer(m_seams.timers->createTimer())
    , m_closeTimer(m_seams.timers->createTimer())
    , m_shown(store.wall())
{
    if (m_shown)
        m_appearance = m_payload = 1;
    connect(&m_store, &StateStore::wallChanged, this, &BlockWallFlow::wallChanged);
    connect(&m_store, &StateStore::unlockChanged, this, &BlockWallFlow::changed);
    connect(&m_store, &StateStore::stateChanged, this, &BlockWallFlow::changed);
}

BlockWallFlow::~BlockWallFlow() = default;

void BlockWallFlow::wallChanged()
{
    const std::optional<WallPayload> wall = m_store.wall();
    if (wall == m_shown)
        return;
    if (!wall) {
        // Leaving an unlock attempt behind would let it be completed unseen later.
        if (m_askUnlock && m_payState != PayState::Processing)
            m_store.cancelUnlock();
        resetLocal();
    } else {
        if (!m_shown)
            ++m_appearance;
        ++m_payload;
    }
    m_shown = wall;
    Q_EMIT changed();
}

void BlockWallFlow::resetLocal()
{
    m_askReason = false;
    m_reason.clear();
    m_askUnlock = false;
    m_unlockPass.clear();
    m_unlockText.clear();
    m_payMethod = PayMethod::Wechat;
    m_payState = PayState::Idle;
    m_checking = false;
}

bool BlockWallFlow::unlockReady() const
{
    const std::optional<UnlockFlow>& flow = m_store.unlock();
    return !flow || flow->challenge.remainingDelay(now()) <= 0;
}

void BlockWallFlow::setReason(const QString& text)
{
    m_reason = text;
}

void BlockWallFlow::setUnlockPass(const QString& text)
{
    m_unlockPass = text;
}

void BlockWallFlow::setUnlockText(const QString& text)
{
    m_unlockText = text;
}

void BlockWallFlow::setPayMethod(PayMethod method)
{
    m_payMethod = method;
    Q_EMIT changed();
}

void BlockWallFlow::close()
{
    if (onClose)
        onClose();
    else
        m_store.closeWall();
}

void BlockWallFlow::temporary(const QString& label)
{
    if (onTemporary) {
        onTemporary(label);
        return;
    }
    m_store.closeWall();
    m_store.showToast(QStringLiteral("已临时解除 ") + QString::number(Constants::temporaryUnblockMinutes) +
                      QStringLiteral(" 分钟：") + label);
}

void BlockWallFlow::back()
{
    close();
}

void BlockWallFlow::openReason()
{
    m_askReason = true;
    Q_EMIT changed();
}

void BlockWallFlow::cancelReason()
{
    m_askReason = false; // the typed reason stays for a second opening
    Q_EMIT changed();
}

void BlockWallFlow::confirmReason()
{
    if (!m_shown)
        return;
    const QString label = m_shown->label; // never the reason
    m_reason.clear();
    temporary(label);
    Q_EMIT changed();
}

void BlockWallFlow::openUnlock()
{
    m_askUnlock = true;
    m_payState = PayState::Idle;
    m_unlockPass.clear();
    m_unlockText.clear();
    m_store.beginUnlock();
    Q_EMIT changed();
}

void BlockWallFlow::confirmUnlock()
{
    if (m_payState == PayState::Processing || m_checking)
        return;
    m_checking = true;
    const quint64 appearance = m_appearance;
    QPointer<BlockWallFlow> self(this);
    m_store.submitUnlock(m_unlockPass, m_unlockText, [self, appearance](bool accepted) {
        if (!self || self->m_appearance != appearance || !self->m_shown)
            return;
        self->m_checking = false;
        if (accepted && self->m_store.unlock()) {
            self->m_payState = PayState::Processing;
            const Confirmed confirmed{self->m_store.unlock()->challenge, self->m_appearance, self->m_payload};
            self->m_settleTimer->start(settleDelay, false, [self, confirmed] {
                if (self)
                    self->settle(confirmed);
            });
        }
        Q_EMIT self->changed();
    });
}

// Only the session, and the attempt, that the payment was confirmed for may be released by it.
bool BlockWallFlow::stillReleasable(const Confirmed& confirmed) const
{
    const FocusSession& session = m_store.state().focusSession;
    const std::optional<UnlockFlow>& flow = m_store.unlock();
    return flow && flow->challenge == confirmed.challenge && session.isActive() && session.forced;
}

void BlockWallFlow::settle(const Confirmed& confirmed)
{
    const bool here = confirmed.appearance == m_appearance && m_shown;
    const bool success = m_seams.draw() > failAtOrBelow;
    if (!success) {
        if (here)
            m_payState = PayState::Fail;
        else if (m_store.unlock() && m_store.unlock()->challenge == confirmed.challenge)
            m_store.cancelUnlock(); // nobody can retry it: the wall it was opened on is gone
        Q_EMIT changed();
        return;
    }
    if (!stillReleasable(confirmed)) {
        if (here)
            dismissUnlock();
        return;
    }
    m_store.unlockSession();
    m_store.cancelUnlock();
    if (here)
        m_payState = PayState::Success;
    m_store.showToast(QStringLiteral("支付成功 · 已解除严格模式"));
    Q_EMIT changed();
    if (!here)
        return;
    QPointer<BlockWallFlow> self(this);
    m_closeTimer->start(closeDelay, false, [self, confirmed] {
        if (!self || confirmed.appearance != self->m_appearance)
            return;
        self->dismissUnlock();
        if (confirmed.payload == self->m_payload)
            self->close();
    });
}

void BlockWallFlow::retry()
{
    m_payState = PayState::Idle;
    Q_EMIT changed();
}

void BlockWallFlow::dismissUnlock()
{
    m_askUnlock = false;
    m_payState = PayState::Idle;
    m_unlockPass.clear();
    m_unlockText.clear();
    m_store.cancelUnlock();
    Q_EMIT changed();
}

} // namespace tolvane
