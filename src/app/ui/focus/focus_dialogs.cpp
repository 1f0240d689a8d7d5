/*
 * Builds the boxes that ask before a focus session is stopped: a plain confirmation, a penalty
 * payment in four pages, and a password check. Each one emits signals for what the user asks and
 * shows what its owner passes to display(), so the payment state and the readiness to confirm come
 * from outside. In the two unlock dialogs, submitting from the fields emits the same signal as the
 * main button. Call display() on the penalty dialog before showing it, since its constructor hides
 * none of the pages.
 */
#include "ui/focus/focus_dialogs.h"

#include "ui/focus/focus_texts.h"
#include "ui/kit/announcement.h"
#include "ui/kit/chip.h"
#include "ui/kit/escape_key.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"
#include "ui/unlock/payment_failure.h"
#include "ui/unlock/unlock_challenge_fields.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// Every dialog of the screen: a `bg` panel with a 1 px `border`, 14 below what comes before it.
QBoxLayout* dialogFrame(QWidget* dialog, int padding)
{
    // The dialog's one layout is installed here, so call this once per dialog. The layout returned
    // is the one inside the border, where the caller adds its content.
    auto* box = new FramedBox(PaletteColor(&Palette::bg), PaletteColor(&Palette::border),
                              QMargins(padding, padding, padding, padding), QBoxLayout::TopToBottom, dialog);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 14, 0, 0);
    outer->addWidget(box);
    return box->contentLayout();
}

TextButton* smallButton(const QString& name, const QString& title, ButtonTone tone, QWidget* parent)
{
    auto* button = new TextButton(title, tone, true, parent);
    button->setObjectName(name);
    return button;
}

// A row of buttons 10 below the content, the given spacing apart, at the leading end.
QWidget* buttonRow(std::initializer_list<QWidget*> buttons, int spacing)
{
    // Made without a parent: the layout the caller adds it to takes it over. The buttons, created
    // with the dialog as parent, move into the row as they are added.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 0);
    line->setSpacing(spacing);
    for (QWidget* button : buttons)
        line->addWidget(button);
    line->addStretch(1);
    return row;
}

TextLabel* heading(const QString& text, const PaletteColor& color)
{
    auto* label = new TextLabel(text, Typo::ui(12.5, QFont::DemiBold), color);
    return label;
}

TextLabel* explanation(const QString& text)
{
    auto* label = new TextLabel(text, Typo::ui(11.5), PaletteColor(&Palette::muted));
    label->setWordWrap(true);
    return label;
}

// The title of an unlock dialog is told as its name, not once more as a loose line.
TextLabel* told(TextLabel* label)
{
    label->setToldWithControl(true);
    return label;
}

// An unlock dialog is a dialog named by its title: a screen reader says it as the focus comes in, and then
// its lines (Orca reads a dialog's wordy loose lines in their order: the phrase, the status with the wait);
// its description says what it explains, the amount and those lines, as it stands when asked, for one that
// reads that.
void nameByTitle(KeyboardLayer* dialog, const QString& title, std::function<QString()> lines)
{
    dialog->setAccessibleName(title);
    dialog->setDescriber(std::move(lines));
}

QWidget* firstFocusOf(const KeyboardLayer* dialog, const UnlockChallengeFields* fields)
{
    // The unlock fields come first while they show. On the payment's later pages they sit in the
    // hidden input page, so isVisible() is false and the dialog's own reading order gives the
    // control instead, as it does when the fields offer nothing to focus.
    if (QWidget* first = fields->isVisible() ? fields->firstFocus() : nullptr)
        return first;
    return ReadingOrder::next(dialog, nullptr, true);
}

QWidget* page(QWidget* parent)
{
    // Callers reach the layout set here through layout(); its being a box layout makes the cast in
    // the PenaltyDialog constructor valid.
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return widget;
}

} // namespace

// Both buttons and Escape only emit a signal; closing the box or stopping the session is left to
// whoever is connected.
ConfirmBox::ConfirmBox(QWidget* parent)
    : QWidget(parent)
    , m_text(new TextLabel(QString(), Typo::ui(12), PaletteColor(&Palette::fg)))
    , m_confirm(smallButton(QStringLiteral("confirmStop"), QStringLiteral("确认终止"), ButtonTone::Danger, this))
    , m_cancel(smallButton(QStringLiteral("cancelStop"), QStringLiteral("取消"), ButtonTone::Ghost, this))
{
    setObjectName(QStringLiteral("confirmBox"));
    m_text->setObjectName(QStringLiteral("confirmText"));
    m_text->setWordWrap(true);
    Announcement::mark(m_text);
    QBoxLayout* column = dialogFrame(this, 12);
    column->addWidget(m_text);
    column->addWidget(buttonRow({m_confirm, m_cancel}, 8));
    connect(m_confirm, &TextButton::clicked, this, &ConfirmBox::confirmRequested);
    connect(m_cancel, &TextButton::clicked, this, &ConfirmBox::cancelRequested);
    EscapeKey::closes(this, [this] { Q_EMIT cancelRequested(); });
}

void ConfirmBox::display(qint64 elapsedSec)
{
    // The text is empty until the first call, and each later call replaces it with the new elapsed
    // time.
    m_text->setSourceText(FocusTexts::confirmStop(elapsedSec));
}

PenaltyDialog::PenaltyDialog(StateStore& store, MonotonicSource monotonic, QWidget* parent)
    : KeyboardLayer(parent)
{
    setObjectName(QStringLiteral("unlockDialog"));
    // The describer reads m_input and m_fields through this, as neither is assigned until further
    // down. It gives an empty description on the other three pages, where the amount and the
    // unlock lines are not shown.
    nameByTitle(this, QStringLiteral("支付罚金 · 解除严格模式"), [this] {
        if (!m_input->isVisible())
            return QString();
        return m_fields->dialogDescription();
    });
    QBoxLayout* column = dialogFrame(this, 14);

    // The four pages are stacked in one column, this one first, and display() leaves exactly one
    // of them unhidden.
    m_input = page(this);
    QBoxLayout* input = static_cast<QBoxLayout*>(m_input->layout());
    input->addWidget(padded(told(heading(QStringLiteral("支付罚金 · 解除严格模式"), PaletteColor(&Palette::fg))),
                            QMargins(0, 0, 0, 6)));
    m_explanation = explanation(QStringLiteral("完成解锁要求并支付成功后，解除严格模式锁定。"));
    input->addWidget(m_explanation);
    auto* line = new FramedBox(PaletteColor(&Palette::surfaceWarm), PaletteColor(&Palette::border),
                               QMargins(10, 8, 10, 8), QBoxLayout::TopToBottom);
    m_penaltyLine = new TextLabel(QString(), Typo::mono(12), PaletteColor(&Palette::warn), line);
    m_penaltyLine->setObjectName(QStringLiteral("penaltyLine"));
    line->contentLayout()->addWidget(m_penaltyLine);
    input->addWidget(padded(line, QMargins(0, 10, 0, 0)));
    m_fields = new UnlockChallengeFields(store, false, nullptr, std::move(monotonic));
    input->addWidget(padded(m_fields, QMargins(0, 10, 0, 0)));
    m_wechat = new Chip(QStringLiteral("微信支付"));
    m_wechat->setObjectName(QStringLiteral("payWechat"));
    m_alipay = new Chip(QStringLiteral("支付宝"));
    m_alipay->setObjectName(QStringLiteral("payAlipay"));
    input->addWidget(buttonRow({m_wechat, m_alipay}, 8));
    // A line of our own under the payment chips: the payment is a simulation and charges nothing.
    auto* simulated =
        new TextLabel(QStringLiteral("模拟支付 · 不会产生任何扣款"), Typo::hint(), PaletteColor(&Palette::muted));
    simulated->setObjectName(QStringLiteral("paySimulated"));
    simulated->setLetterSpacing(0.42);
    input->addWidget(padded(simulated, QMargins(0, 6, 0, 0)));
    m_pay = smallButton(QStringLiteral("payButton"), QString(), ButtonTone::Danger, this);
    auto* cancel = smallButton(QStringLiteral("payCancel"), QStringLiteral("取消"), ButtonTone::Ghost, this);
    input->addWidget(buttonRow({m_pay, cancel}, 8));
    column->addWidget(m_input);

    m_processing = page(this);
    auto* processing = heading(QStringLiteral("支付处理中…"), PaletteColor(&Palette::muted));
    processing->setObjectName(QStringLiteral("payProcessing"));
    processing->setAlignment(Qt::AlignCenter);
    // It holds the focus while the payment settles, so the keyboard stays in the dialog and a screen
    // reader says what is going on; it is no Tab stop.
    processing->setFocusPolicy(Qt::ClickFocus);
    // Kept as a member because display() moves the focus to it when a page offers no other
    // control.
    m_processingText = processing;
    m_processing->layout()->addWidget(padded(processing, QMargins(0, 22, 0, 22)));
    column->addWidget(m_processing);

    m_success = page(this);
    m_success->setObjectName(QStringLiteral("paySuccess"));
    m_success->layout()->addWidget(
        padded(heading(QStringLiteral("支付成功"), PaletteColor(&Palette::success)), QMargins(0, 0, 0, 6)));
    m_success->layout()->addWidget(explanation(QStringLiteral("严格模式已解除，现在可以终止会话。")));
    auto* done = smallButton(QStringLiteral("payDone"), QStringLiteral("完成"), ButtonTone::Primary, this);
    m_success->layout()->addWidget(buttonRow({done}, 6));
    column->addWidget(m_success);

    m_fail = page(this);
    m_fail->setObjectName(QStringLiteral("payFail"));
    m_fail->layout()->addWidget(
        padded(heading(PaymentFailure::headline(), PaletteColor(&Palette::danger)), QMargins(0, 0, 0, 6)));
    m_fail->layout()->addWidget(explanation(PaymentFailure::advice()));
    auto* retry = smallButton(QStringLiteral("payRetry"), QStringLiteral("重试"), ButtonTone::Danger, this);
    auto* failCancel = smallButton(QStringLiteral("payFailCancel"), QStringLiteral("取消"), ButtonTone::Ghost, this);
    m_fail->layout()->addWidget(buttonRow({retry, failCancel}, 8));
    column->addWidget(m_fail);

    // No handler here changes the page or the selected chip: those follow when the owner calls
    // display() with the new state or method.
    connect(m_pay, &TextButton::clicked, this, &PenaltyDialog::payRequested);
    connect(cancel, &TextButton::clicked, this, &PenaltyDialog::cancelRequested);
    connect(m_wechat, &Chip::clicked, this, [this] { Q_EMIT methodRequested(PayMethod::Wechat); });
    connect(m_alipay, &Chip::clicked, this, [this] { Q_EMIT methodRequested(PayMethod::Alipay); });
    connect(done, &TextButton::clicked, this, &PenaltyDialog::doneRequested);
    connect(retry, &TextButton::clicked, this, &PenaltyDialog::retryRequested);
    connect(failCancel, &TextButton::clicked, this, &PenaltyDialog::failCancelRequested);
    connect(m_fields, &UnlockChallengeFields::submitRequested, this, [this] {
        // Submitting from a field asks for the same as the pay button, so it is held to the same
        // conditions: the input page is on screen and display() was last told ready. Without the
        // test a field could ask for a payment the button refuses.
        if (m_pay->isVisible() && m_pay->isEnabled())
            Q_EMIT payRequested();
    });
    // Escape answers as the page's way out does: 取消, 完成; nothing while the payment is being settled.
    EscapeKey::closes(this, [this] {
        if (m_input->isVisible())
            Q_EMIT cancelRequested();
        else if (m_fail->isVisible())
            Q_EMIT failCancelRequested();
        else if (m_success->isVisible())
            Q_EMIT doneRequested();
    });
}

QWidget* PenaltyDialog::firstFocus() const
{
    return firstFocusOf(this, m_fields);
}

void PenaltyDialog::display(PayState state, PayMethod method, qint64 penalty, bool ready)
{
    // Indexed by the PayState value, so the order here must match that of its enumerators; a state
    // added in between needs its page at the same place.
    QWidget* const pages[] = {m_input, m_processing, m_success, m_fail};
    QWidget* const current = pages[int(state)];
    // The page shown next comes first and takes the focus from the one that goes, so the focus never
    // passes through a control outside the dialog.
    const bool arriving = current->isHidden();
    // The hidden state is read before this call clears it, so a repeated display() of the same
    // page is no arrival. isHidden() asks about the page itself, so a hidden ancestor does not
    // make each refresh look like one.
    current->setVisible(true);
    const QWidget* focused = window()->focusWidget();
    // Moves the focus only when it is inside this dialog but on a page about to go. Focus
    // elsewhere in the window is not pulled in, and focus already on the current page stays, so a
    // refresh does not disturb someone typing.
    if (focused && isAncestorOf(focused) && !current->isAncestorOf(focused)) {
        QWidget* first = ReadingOrder::next(current, nullptr, true);
        ReadingOrder::focus(first ? first : m_processingText, Qt::OtherFocusReason);
    }
    // Told once per arrival on the failure page, not at every refresh while it stays.
    if (arriving && current == m_fail)
        PaymentFailure::tell(this);
    for (QWidget* page : pages) {
        if (page != current)
            page->setVisible(false);
    }
    m_penaltyLine->setSourceText(FocusTexts::penaltyLine(penalty));
    m_wechat->setSelected(method == PayMethod::Wechat);
    m_alipay->setSelected(method == PayMethod::Alipay);
    m_pay->setTitle(FocusTexts::payButton(penalty));
    // Must follow the setSourceText above: the introduction is put together from the label's text,
    // so an earlier call would pass on the previous amount.
    m_fields->setIntroduction(UnlockChallengeFields::told({m_explanation->sourceText(), m_penaltyLine->sourceText()}));
    m_pay->setEnabled(ready);
}

PasswordDialog::PasswordDialog(StateStore& store, MonotonicSource monotonic, QWidget* parent)
    : KeyboardLayer(parent)
{
    setObjectName(QStringLiteral("passwordDialog"));
    const QString explained = QStringLiteral("完成解锁要求后，立即终止本次严格模式会话。");
    nameByTitle(this, QStringLiteral("输入密码终止"), [this] { return m_fields->dialogDescription(); });
    QBoxLayout* column = dialogFrame(this, 14);
    column->addWidget(
        padded(told(heading(QStringLiteral("输入密码终止"), PaletteColor(&Palette::fg))), QMargins(0, 0, 0, 6)));
    column->addWidget(explanation(explained));
    m_fields = new UnlockChallengeFields(store, false, nullptr, std::move(monotonic));
    // Set once, as this text is fixed; the penalty dialog sets its own again at each display()
    // because the amount in it may differ.
    m_fields->setIntroduction(explained);
    column->addWidget(padded(m_fields, QMargins(0, 10, 0, 0)));
    m_confirm = smallButton(QStringLiteral("passwordConfirm"), QStringLiteral("确认终止"), ButtonTone::Danger, this);
    auto* cancel = smallButton(QStringLiteral("passwordCancel"), QStringLiteral("取消"), ButtonTone::Ghost, this);
    column->addWidget(buttonRow({m_confirm, cancel}, 8));
    connect(m_confirm, &TextButton::clicked, this, &PasswordDialog::confirmRequested);
    connect(cancel, &TextButton::clicked, this, &PasswordDialog::cancelRequested);
    connect(m_fields, &UnlockChallengeFields::submitRequested, this, [this] {
        // A disabled confirm button also blocks submitting from the fields. With a single page
        // there is no visibility to test, as the penalty dialog does.
        if (m_confirm->isEnabled())
            Q_EMIT confirmRequested();
    });
    EscapeKey::closes(this, [this] { Q_EMIT cancelRequested(); }); // as 取消
}

QWidget* PasswordDialog::firstFocus() const
{
    return firstFocusOf(this, m_fields);
}

void PasswordDialog::display(bool ready)
{
    // The owner judges whether the requirements are met; this opens or shuts both ways of
    // confirming, the button and the submit from a field.
    m_confirm->setEnabled(ready);
}

} // namespace tolvane
