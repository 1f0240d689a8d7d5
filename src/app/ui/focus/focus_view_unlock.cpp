// The early-unlock dialogs of the focus screen: opening them, the simulated payment and the password end.
#include "ui/focus/focus_view.h"

#include "store/state_store.h"
#include "ui/focus/focus_dialogs.h"
#include "ui/focus/session_panel.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/reading_order.h"
#include "ui/unlock/challenge_layout.h"
#include "ui/unlock/unlock_challenge_fields.h"

#include <QPointer>

namespace tolvane {

FocusView::Ticket FocusView::ticket() const
{
    return {m_sessionGeneration, m_paymentSerial};
}

// Not while a submission is being checked either: pressing again then does nothing, and the focused button
// keeps the focus instead of handing it on as a disabled one would.
bool FocusView::unlockReady() const
{
    return tolvane::unlockReady(m_store.unlock(), m_seams.monotonic());
}

// An unlock dialog that opens holds the keyboard, as a drawer does: the focus goes into its first field (a
// screen reader hears its title and what it asks on the way in), Tab cycles inside it, the screen shortcuts
// wait. Once laid out it is scrolled into view whole, its focus with it.
void FocusView::holdDialog(KeyboardLayer* dialog, QWidget* first, QWidget* opener)
{
    if (!dialog->isVisible())
        return;
    // Focused first: the wait line, which holds the focus while nothing is to be typed, is no Tab stop.
    if (first)
        ReadingOrder::focus(first, Qt::OtherFocusReason);
    if (!dialog->isHolding())
        dialog->hold(first, FocusReturn::of(opener));
    ReadingOrder::reveal(dialog);
}

void FocusView::setUnlockPass(const QString& text)
{
    m_unlockPass = text;
    refresh();
}

void FocusView::setUnlockText(const QString& text)
{
    m_unlockText = text;
    refresh();
}

void FocusView::clearPasswordWhenClosed()
{
    if (!m_showUnlock && !m_pwOpen)
        m_unlockPass.clear();
}

void FocusView::openPasswordDialog()
{
    m_pwOpen = true;
    m_unlockPass.clear();
    m_unlockText.clear();
    m_store.beginUnlock();
    refresh();
    holdDialog(m_password, m_password->firstFocus(), m_session->passwordButton());
}

void FocusView::openPenaltyDialog()
{
    m_showUnlock = true;
    m_payState = PayState::Idle;
    m_unlockPass.clear();
    m_unlockText.clear();
    m_store.beginUnlock();
    refresh();
    holdDialog(m_penalty, m_penalty->firstFocus(), m_session->penaltyButton());
}

void FocusView::dismissUnlock()
{
    m_pwOpen = false;
    m_showUnlock = false;
    m_payState = PayState::Idle;
    m_unlockPass.clear();
    m_unlockText.clear();
    m_store.cancelUnlock();
    refresh();
}

void FocusView::closeFailedPayment()
{
    m_showUnlock = false;
    m_payState = PayState::Idle;
    clearPasswordWhenClosed();
    refresh();
}

// Submits the typed texts; the store's answer arrives later and reaches `then` only while the screen exists.
void FocusView::submitTyped(void (FocusView::*then)(bool accepted, Ticket ticket))
{
    if (m_submitting)
        return;
    m_submitting = true;
    const Ticket at = ticket();
    QPointer<FocusView> self(this);
    m_store.submitUnlock(m_unlockPass, m_unlockText, [self, at, then](bool accepted) {
        if (self)
            (self.data()->*then)(accepted, at);
    });
    refresh();
}

void FocusView::handlePay()
{
    if (m_payState != PayState::Processing)
        submitTyped(&FocusView::paySubmitted);
}

void FocusView::paySubmitted(bool accepted, Ticket at)
{
    m_submitting = false;
    const std::optional<PenaltyPayment> payment = PenaltyPayment::confirmed(m_store);
    if (!accepted || !payment || at.session != m_sessionGeneration || !m_showUnlock) {
        refresh();
        if (!accepted && at.session == m_sessionGeneration && m_showUnlock)
            m_penalty->fields()->showRefusal();
        return;
    }
    m_payState = PayState::Processing;
    at.payment = ++m_paymentSerial;
    QPointer<FocusView> self(this);
    m_seams.later(PenaltyPayment::settleDelay, [self, at, payment = *payment] {
        if (self)
            self->payOutcome(at, payment);
    });
    refresh();
}

// A later payment replaces an earlier one's outcome. A payment whose dialog went with the view state
// settles the same way, unseen but for the toast.
void FocusView::payOutcome(Ticket at, const PenaltyPayment& payment)
{
    if (at.payment != m_paymentSerial)
        return;
    const bool shown = m_payState == PayState::Processing;
    const bool unseen = m_unseenPayment == at.payment;
    m_unseenPayment = 0;
    if (!shown && !unseen)
        return;
    const PenaltyPayment::Outcome outcome =
        payment.settle(m_store, m_seams.draw, QStringLiteral("支付成功 · 严格模式已解除"), shown);
    if (shown) {
        switch (outcome) {
        case PenaltyPayment::Outcome::Released:
            m_payState = PayState::Success;
            break;
        case PenaltyPayment::Outcome::Failed:
            m_payState = PayState::Fail;
            break;
        case PenaltyPayment::Outcome::Dropped:
            m_showUnlock = false;
            m_payState = PayState::Idle;
            clearPasswordWhenClosed();
            break;
        }
    }
    refresh();
}

void FocusView::handlePasswordTerminate()
{
    submitTyped(&FocusView::passwordSubmitted);
}

void FocusView::passwordSubmitted(bool accepted, Ticket at)
{
    m_submitting = false;
    // A later session is never ended by an answer that arrives for an earlier one.
    if (!accepted || at.session != m_sessionGeneration || !m_pwOpen) {
        refresh();
        if (!accepted && at.session == m_sessionGeneration && m_pwOpen)
            m_password->fields()->showRefusal();
        return;
    }
    m_store.unlockSession();
    m_store.terminateFocus();
    m_store.cancelUnlock();
    m_pwOpen = false;
    m_unlockPass.clear();
    m_unlockText.clear();
    refresh();
}

} // namespace tolvane
