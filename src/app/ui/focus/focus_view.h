#pragma once

#include "model/focus_schedule.h"
#include "ui/focus/focus_derived.h"
#include "ui/focus/focus_seams.h"
#include "ui/focus/pay_state.h"
#include "ui/kit/fresh_view_state.h"
#include "ui/unlock/penalty_payment.h"

#include <optional>
#include <span>

#include <QWidget>

namespace tolvane {

class ConfirmBox;
class IdlePanel;
class KeyboardLayer;
class ModalHost;
class PasswordDialog;
class PenaltyDialog;
class ProgressRing;
class ScheduleDrawer;
class SessionPanel;
class StateStore;
class TextButton;
class TextLabel;
class UnlockChallengeFields;

// The focus screen: configures, starts, shows and ends focus sessions and manages the weekly schedules.
// Built once; refresh() follows every change of the store (once a second while a session runs) and updates
// the long-lived widgets in place. The stop confirmation and the two unlock dialogs are panels in the
// screen's column; the schedule drawer is presented through `modals`. The palette comes from the nearest
// PaletteContext above the screen.
class FocusView : public QWidget, public FreshViewState {
    Q_OBJECT
public:
    FocusView(StateStore& store, ModalHost& modals, QWidget* parent = nullptr, FocusSeams seams = {});
    ~FocusView() override;

    void refresh();
    // Closes every dialog, panel and the schedule drawer and forgets what was typed or chosen in them; a
    // payment already being settled still settles, unseen.
    void startAfresh() override;

    // The parts, for the window's tests and accessibility walks.
    TextButton* startButton() const { return m_start; }
    TextLabel* regretBadge() const { return m_regret; }
    QWidget* lockBanner() const { return m_lockBanner; }
    ProgressRing* ring() const { return m_ring; }
    QWidget* tamperPanel() const { return m_tamper; }
    QWidget* breakPanel() const { return m_break; }
    SessionPanel* sessionPanel() const { return m_session; }
    PenaltyDialog* unlockDialog() const { return m_penalty; }
    PasswordDialog* passwordDialog() const { return m_password; }
    IdlePanel* idlePanel() const { return m_idle; }
    ConfirmBox* confirmBox() const { return m_confirm; }
    bool isScheduleDrawerOpen() const { return m_schDrawer; }
    PayState payState() const { return m_payState; }

private:
    // A part of the screen shown or hidden by the view state, and the button that opens it (if any).
    struct Part {
        QWidget* widget;
        bool shown;
        QWidget* opener;
    };
    // Who a pending outcome belongs to, captured at the press.
    struct Ticket {
        quint64 session = 0;
        quint64 payment = 0;
    };

    QWidget* makeHeader();
    QWidget* makeLockBanner();
    QWidget* makeRing();
    QWidget* makeTamperPanel();
    QWidget* makeBreakPanel();
    void connectParts();
    void followSession(const FocusDerived& d);
    void handFocusOnward(std::span<const Part> parts);
    void holdDialog(KeyboardLayer* dialog, QWidget* first, QWidget* opener);
    void ensureUnlockFlow(const FocusDerived& d);

    void startSession();
    void openPasswordDialog();
    void openPenaltyDialog();
    void confirmStop();
    void submitTyped(void (FocusView::*then)(bool accepted, Ticket ticket));
    void handlePay();
    void paySubmitted(bool accepted, Ticket ticket);
    void payOutcome(Ticket ticket, const PenaltyPayment& payment);
    void handlePasswordTerminate();
    void passwordSubmitted(bool accepted, Ticket ticket);
    void dismissUnlock();
    void closeFailedPayment();
    void setUnlockPass(const QString& text);
    void setUnlockText(const QString& text);
    void clearPasswordWhenClosed();
    Ticket ticket() const;
    bool unlockReady() const;

    void openScheduleDrawer(const std::optional<FocusSchedule>& schedule);
    void closeScheduleDrawer();

    StateStore& m_store;
    ModalHost& m_modals;
    const FocusSeams m_seams;

    // View state; it starts afresh whenever the screen is built.
    bool m_confirmStop = false;
    bool m_showUnlock = false;
    QString m_unlockPass;
    QString m_unlockText;
    PayMethod m_payMethod = PayMethod::Wechat;
    PayState m_payState = PayState::Idle;
    bool m_pwOpen = false;
    bool m_schDrawer = false;
    std::optional<FocusSchedule> m_editSch;
    int m_drawerTicket = 0;
    bool m_submitting = false;
    quint64 m_sessionGeneration = 0;
    quint64 m_paymentSerial = 0;
    // The payment that was being settled when its dialog went with the view state (0: none).
    quint64 m_unseenPayment = 0;
    bool m_wasIdle = true;

    TextLabel* m_regret;
    TextButton* m_start;
    QWidget* m_lockBanner;
    QWidget* m_lockBox;
    TextLabel* m_lockText;
    QWidget* m_ringRow;
    ProgressRing* m_ring;
    QWidget* m_tamper;
    QWidget* m_break;
    TextLabel* m_breakText;
    SessionPanel* m_session;
    PenaltyDialog* m_penalty;
    PasswordDialog* m_password;
    IdlePanel* m_idle;
    ConfirmBox* m_confirm;
};

} // namespace tolvane
