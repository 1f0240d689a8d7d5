#pragma once

#include "base/clock_sources.h"
#include "ui/focus/pay_state.h"
#include "ui/kit/keyboard_layer.h"

#include <QWidget>

namespace tolvane {

class Chip;
class StateStore;
class TextButton;
class TextLabel;
class UnlockChallengeFields;

// The stop confirmation: the focused time and the two answers; Escape answers 取消.
class ConfirmBox : public QWidget {
    Q_OBJECT
public:
    explicit ConfirmBox(QWidget* parent = nullptr);
    void display(qint64 elapsedSec);
    TextButton* confirmButton() const { return m_confirm; }
    TextButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void confirmRequested();
    void cancelRequested();

private:
    TextLabel* m_text;
    TextButton* m_confirm;
    TextButton* m_cancel;
};

// The early unlock by a simulated penalty payment: the challenge and the payment in the input stage, then
// the processing, success or failure content. Return in an input of the challenge pays, as the pay button
// does. A focused control of a page that goes hands the focus to the first control of the page shown next.
// Like the password dialog it holds the keyboard while its owner has it hold; a screen reader hears it as a
// dialog named by its title and described by its explanation, the amount and the challenge.
class PenaltyDialog : public KeyboardLayer {
    Q_OBJECT
public:
    PenaltyDialog(StateStore& store, MonotonicSource monotonic, QWidget* parent = nullptr);
    void display(PayState state, PayMethod method, qint64 penalty, bool ready);
    UnlockChallengeFields* fields() const { return m_fields; }
    TextButton* payButton() const { return m_pay; }
    // Where the focus goes as it opens: the challenge's first focus, else the first control.
    QWidget* firstFocus() const;

Q_SIGNALS:
    void payRequested();
    void cancelRequested();
    void methodRequested(tolvane::PayMethod method);
    void doneRequested();
    void retryRequested();
    void failCancelRequested();

private:
    QWidget* m_input;
    QWidget* m_processing;
    QWidget* m_success;
    QWidget* m_fail;
    TextLabel* m_processingText;
    TextLabel* m_explanation;
    TextLabel* m_penaltyLine;
    UnlockChallengeFields* m_fields;
    Chip* m_wechat;
    Chip* m_alipay;
    TextButton* m_pay;
};

// The early unlock by the challenge alone, which ends the session at once. Return in an input of the challenge
// confirms, as 确认终止 does.
class PasswordDialog : public KeyboardLayer {
    Q_OBJECT
public:
    PasswordDialog(StateStore& store, MonotonicSource monotonic, QWidget* parent = nullptr);
    void display(bool ready);
    UnlockChallengeFields* fields() const { return m_fields; }
    TextButton* confirmButton() const { return m_confirm; }
    QWidget* firstFocus() const;

Q_SIGNALS:
    void confirmRequested();
    void cancelRequested();

private:
    UnlockChallengeFields* m_fields;
    TextButton* m_confirm;
};

} // namespace tolvane
