/*
 * Turns the user's steps on the block wall into local state and calls to the store, with changed()
 * telling the view to read the state again. The store's wall signal feeds m_shown and two
 * counters, which let a late answer be matched to the wall it was asked on. A penalty unlock goes
 * through openUnlock(), confirmUnlock() and then WallPayments, which reports the outcome back.
 */
#include "ui/wall/block_wall_flow.h"

#include "store/state_store.h"
#include "ui/wall/release_toast.h"
#include "ui/wall/wall_payments.h"

#include <QPointer>

namespace tolvane {
namespace {

BlockWallSeams withDefaults(BlockWallSeams seams)
{
    if (!seams.monotonic)
        seams.monotonic = systemMonotonicClock;
    return seams;
}

} // namespace

// m_payments is built from m_seams, so m_seams must stay declared before it.
BlockWallFlow::BlockWallFlow(StateStore& store, BlockWallSeams seams, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_seams(withDefaults(std::move(seams)))
    , m_payments(m_seams.payments ? m_seams.payments : new WallPayments(store, m_seams.timers, m_seams.draw, this))
    , m_shown(store.wall())
{
    // A wall that is already up was announced before the connections below exist, so it is counted
    // here as appearance 1 and payload 1.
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
    // The wall is gone. A payment in Processing keeps its store attempt, since WallPayments
    // settles it with or without the wall.
    if (!wall) {
        // Leaving an unlock attempt behind would let it be completed unseen later.
        if (m_askUnlock && m_payState != PayState::Processing)
            m_store.cancelUnlock();
        resetLocal();
    } else {
        // Block A, then B over it, a close and then C give appearances 1, 1, 2 and payloads 1, 2,
        // 3.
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

// Nothing here signals the end of the wait, so a caller has to ask again.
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
    // With a handler set, neither the closing nor the toast below happens.
    if (onTemporary) {
        onTemporary(label);
        return;
    }
    m_store.closeWall();
    m_store.showToast(temporaryReleaseToast(label));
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
    // Copied before temporary(), because closing the store's wall comes back through
    // wallChanged(), which empties m_shown.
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
    // The answer may find the flow deleted or another appearance on screen. Such an answer is
    // dropped; resetLocal() has cleared m_checking by then.
    m_store.submitUnlock(m_unlockPass, m_unlockText, [self, appearance](bool accepted) {
        if (!self || self->m_appearance != appearance || !self->m_shown)
            return;
        self->m_checking = false;
        if (accepted && self->m_store.unlock()) {
            self->m_payState = PayState::Processing;
            if (self->m_payments)
                self->m_payments->settle(*self);
        }
        Q_EMIT self->changed();
        // A slot of changed() may have deleted the flow, so self is tested again.
        if (self && !accepted)
            Q_EMIT self->refused();
    });
}

void BlockWallFlow::paymentFailed()
{
    m_payState = PayState::Fail; // the store's attempt stays, with its verified parts, for a retry
    Q_EMIT changed();
}

void BlockWallFlow::paymentSucceeded()
{
    m_payState = PayState::Success;
    Q_EMIT changed();
}

void BlockWallFlow::paymentDropped()
{
    m_askUnlock = false;
    m_payState = PayState::Idle;
    m_unlockPass.clear();
    m_unlockText.clear();
    Q_EMIT changed();
}

// The typed answers and the store's attempt are kept, so confirmUnlock() can submit them again.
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
    // Unlike paymentDropped(), this also ends the store's attempt.
    m_store.cancelUnlock();
    Q_EMIT changed();
}

} // namespace tolvane
