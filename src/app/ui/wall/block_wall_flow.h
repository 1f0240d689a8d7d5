#pragma once

#include "base/clock_sources.h"
#include "base/timer_source.h"
#include "model/app_state.h"

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

namespace tolvane {

class StateStore;
class WallPayments;

// Where the block wall reads time and settles its payments. Each left empty takes the real one.
struct BlockWallSeams {
    MonotonicSource monotonic;        // must be the store's clock: unlock waiting times are measured on it
    WallPayments* payments = nullptr; // none: the flow's own, from `timers` and `draw`, which goes with it
    TimerSource* timers = nullptr;    // the 1.1 s and 0.9 s steps of the payment
    std::function<double()> draw;     // uniform in [0, 1]
};

// The block wall's own state below its telemetry: the action row, the reason entry for a temporary
// release and the penalty unlock with its simulated payment, which WallPayments settles. It starts afresh
// each time the store's wall appears; a new block while the wall is shown keeps it.
class BlockWallFlow final : public QObject {
    Q_OBJECT

public:
    enum class PayMethod { Wechat, Alipay };
    enum class PayState { Idle, Processing, Success, Fail };

    explicit BlockWallFlow(StateStore& store, BlockWallSeams seams = {}, QObject* parent = nullptr);
    ~BlockWallFlow() override;

    // The owner's handlers; by default the wall closes the store's wall itself and confirms a temporary
    // release with the toast "已临时解除 5 分钟：" and the target.
    std::function<void()> onClose;
    std::function<void(const QString& label)> onTemporary;

    bool askReason() const { return m_askReason; }
    bool askUnlock() const { return m_askUnlock; }
    const QString& reason() const { return m_reason; }
    const QString& unlockPass() const { return m_unlockPass; }
    const QString& unlockText() const { return m_unlockText; }
    PayMethod payMethod() const { return m_payMethod; }
    PayState payState() const { return m_payState; }
    // The store is checking a confirmation; a second one is ignored meanwhile.
    bool checking() const { return m_checking; }
    // No attempt, or its waiting time is over; the typed answers are checked on confirmation.
    bool unlockReady() const;
    double now() const { return m_seams.monotonic(); }
    const MonotonicSource& monotonicSource() const { return m_seams.monotonic; }

    void setReason(const QString& text);
    void setUnlockPass(const QString& text);
    void setUnlockText(const QString& text);
    void setPayMethod(PayMethod method);

    void back();
    void openReason();
    void cancelReason();
    void confirmReason();
    void openUnlock();
    void confirmUnlock();
    void retry();
    void dismissUnlock();

Q_SIGNALS:
    void changed();
    // The store refused a confirmation (a wrong password or phrase, a cooldown); its refusal is the store's.
    void refused();

private:
    friend class WallPayments;

    // Counts the wall's appearances and its payloads, so a payment knows the wall it was confirmed on.
    quint64 appearance() const { return m_appearance; }
    quint64 payload() const { return m_payload; }
    bool shows(quint64 appearance) const { return m_shown && m_appearance == appearance; }
    void paymentFailed();
    void paymentSucceeded();
    // Closes the flow of a payment that had nothing left to release; the store's attempt, if any, is another's.
    void paymentDropped();

    void wallChanged();
    void resetLocal();
    void close();
    void temporary(const QString& label);

    StateStore& m_store;
    BlockWallSeams m_seams;
    QPointer<WallPayments> m_payments;
    std::optional<WallPayload> m_shown;
    quint64 m_appearance = 0; // counts the wall's appearances
    quint64 m_payload = 0;    // counts every new payload
    bool m_checking = false;  // a submission is being checked by the store

    bool m_askReason = false;
    QString m_reason;
    bool m_askUnlock = false;
    QString m_unlockPass;
    QString m_unlockText;
    PayMethod m_payMethod = PayMethod::Wechat;
    PayState m_payState = PayState::Idle;
};

} // namespace tolvane
