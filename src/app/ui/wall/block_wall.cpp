/*
 * Builds the wall that covers a blocked target once, then keeps it in step with two sources: the
 * store's wall payload (what is blocked, the mode, the time left) and a BlockWallFlow that holds
 * which step the user is in, the typed texts and the payment state. Clicks and edits go to the
 * flow, and its changed signal, like the store's wallChanged, runs refresh, which sets texts,
 * visibility and focus from those sources. refresh fills m_display before it calls refreshUnlock,
 * which reads the penalty from it. Much of the order inside both exists to keep the keyboard focus
 * on something visible.
 */
#include "ui/wall/block_wall.h"

#include "model/constants.h"
#include "store/state_store.h"
#include "ui/kit/chip.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/thin_scroll_bar.h"
#include "ui/kit/typo.h"
#include "ui/unlock/payment_failure.h"
#include "ui/unlock/unlock_challenge_fields.h"
#include "ui/wall/wall_button.h"
#include "ui/wall/wall_pieces.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// These are limits rather than fixed sizes where they are set as maximum widths. The column's 24
// pixel margins leave 520 - 48 = 472 inside, so the 460 strip and the 420 texts fit even at full
// width.
constexpr int columnWidth = 520;
constexpr int textWidth = 420;
constexpr int stripWidth = 460;
constexpr int unlockWidth = 420;

// Installs the layout on `owner`, which can carry only one, so call it once per widget. Gaps
// between rows come from the rows' own margins or from explicit spacing, since the layout adds
// none.
QVBoxLayout* column(QWidget* owner, int top = 0)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The row has no parent: the caller must add it to a layout, which then owns it.
QHBoxLayout* buttonRow(int spacing, int top)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, top, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// The colour is passed as a member of Palette, so callers name a role and not a fixed value.
WallText* text(const QFont& font, QColor Palette::*color, QWidget* parent)
{
    return new WallText(font, PaletteColor(color), parent);
}

// One telemetry cell: the label upper-cased over the value, on `surface`.
class TelemetryCell : public QWidget {
public:
    TelemetryCell(const QString& label, QWidget* parent)
        : QWidget(parent)
        , value(text(Typo::wallTelemetryValue(), &Palette::fg, this))
    {
        auto* caption = text(Typo::wallTelemetryLabel(), &Palette::muted, this);
        caption->setText(label);
        caption->setUpperCase(true);
        caption->setLetterSpacing(1.44);
        caption->setSingleLine(true);
        value->setSingleLine(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(4);
        layout->addWidget(caption);
        layout->addWidget(value);
        // Ignored drops the width hint of the texts; with the equal stretch given to the cells, a
        // long target name cannot widen its own cell at the cost of the other two.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // Owned by the cell through its Qt parent; the wall keeps the pointer and rewrites the text on
    // each refresh.
    WallText* value;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PaletteContext::of(this).surface);
    }
};

// A line that takes the focus when nothing to press shows beside it (a payment being settled, its success),
// from the program only, never from Tab: the keys stay in the wall and a screen reader reads the line.
void holdsFocusWhenAlone(QWidget* line)
{
    setAccessibleRole(line, QAccessible::StaticText);
    line->setFocusPolicy(Qt::ClickFocus);
    FocusRing::follow(line, Metrics::radiusSm);
}

// The outcome of a payment: the headline in its colour over the muted explanation.
QWidget* outcome(const QString& headline, QColor Palette::*color, const QString& message, QWidget* parent)
{
    // The box carries the QVBoxLayout made by column(), and buildUnlock casts to that type to
    // append buttons to the failure page; another layout type here would break that cast.
    auto* box = new QWidget(parent);
    QVBoxLayout* layout = column(box);
    // Created before the body on purpose: refreshUnlock focuses the first WallText that findChild
    // meets in the success page, and that has to be this headline, the one prepared to hold the
    // focus.
    auto* title = text(Typo::ui(12.5, QFont::DemiBold), color, box);
    holdsFocusWhenAlone(title);
    title->setText(headline);
    title->setAlignment(Qt::AlignLeft);
    title->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(title);
    auto* body = text(Typo::ui(11.5), &Palette::muted, box);
    body->setText(message);
    body->setAlignment(Qt::AlignLeft);
    layout->addWidget(body);
    return box;
}

} // namespace

// The flow is created before any widget because the build functions connect to it and hand its
// clock to the challenge fields. The closing refresh needs every member widget to exist, so new
// widgets must be built above it.
BlockWall::BlockWall(StateStore& store, QWidget* parent, BlockWallSeams seams)
    : QWidget(parent)
    , m_store(store)
    , m_flow(new BlockWallFlow(store, seams, this))
{
    setObjectName(QStringLiteral("blockWall"));
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("wallContent"));
    content->setMaximumWidth(columnWidth);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->setContentsMargins(0, 0, 0, 22);
    m_system = text(Typo::wallSystem(), &Palette::muted, content);
    m_system->setObjectName(QStringLiteral("wallSystem"));
    m_system->setUpperCase(true);
    m_system->setLetterSpacing(2);
    m_system->setSingleLine(true);
    m_system->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_badge = new WallBadge(content);
    m_badge->setObjectName(QStringLiteral("wallBadge"));
    head->addStretch(1);
    head->addWidget(m_system, 0, Qt::AlignVCenter);
    head->addWidget(m_badge, 0, Qt::AlignVCenter);
    head->addStretch(1);
    stack->addLayout(head);

    m_title = text(Typo::wallTitle(), &Palette::fg, content);
    m_title->setObjectName(QStringLiteral("wallTitle"));
    m_title->setLetterSpacing(-0.3);
    stack->addWidget(m_title);
    m_target = text(Typo::wallSub(), &Palette::fg2, content);
    m_target->setObjectName(QStringLiteral("wallTarget"));
    m_target->setMaximumWidth(textWidth);
    stack->addSpacing(10);
    stack->addWidget(m_target, 0, Qt::AlignHCenter);
    m_subtitle = text(Typo::wallSub(), &Palette::warn, content);
    m_subtitle->setObjectName(QStringLiteral("wallSubtitle"));
    m_subtitle->setMaximumWidth(textWidth);
    // The gap is a margin of the line itself, not a spacing item in the stack, so it disappears
    // together with the line when there is no subtitle. The strict line further down does the
    // same.
    m_subtitle->setContentsMargins(0, 10, 0, 0);
    stack->addWidget(m_subtitle, 0, Qt::AlignHCenter);

    auto* strip = new WallPanel(&Palette::border, content);
    strip->setObjectName(QStringLiteral("wallTelemetry"));
    strip->setMaximumWidth(stripWidth);
    strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* cells = new QHBoxLayout(strip);
    // One pixel around and between the cells stays uncovered by them, which leaves the panel
    // behind to draw the frame and the dividers.
    cells->setContentsMargins(1, 1, 1, 1);
    cells->setSpacing(1);
    auto cell = [&](const QString& label, const QString& name) {
        auto* c = new TelemetryCell(label, strip);
        c->value->setObjectName(name);
        cells->addWidget(c, 1);
        return c->value;
    };
    m_targetCell = cell(QStringLiteral("Target"), QStringLiteral("telemetryTarget"));
    m_remainingCell = cell(QStringLiteral("Remaining"), QStringLiteral("telemetryRemaining"));
    m_modeCell = cell(QStringLiteral("Mode"), QStringLiteral("telemetryMode"));
    stack->addSpacing(22);
    // Centred as the reason field below it is, on the same axis, however wide the column.
    auto* stripRow = new QHBoxLayout;
    // Stretch 1000 against 1 and 1 gives the strip nearly all the width until it reaches its
    // maximum; what is left is split evenly. At the full column, 472 - 460 = 12 pixels remain, 6
    // on each side.
    stripRow->addStretch(1);
    stripRow->addWidget(strip, 1000);
    stripRow->addStretch(1);
    stack->addLayout(stripRow);

    m_strict = text(Typo::mono(12), &Palette::warn, content);
    m_strict->setObjectName(QStringLiteral("wallStrict"));
    m_strict->setText(QStringLiteral("严格模式 · 会话无法暂停或终止"));
    m_strict->setContentsMargins(0, 16, 0, 0);
    stack->addWidget(m_strict);

    // The three blocks are created without a parent and get `content` as theirs when they are
    // added here. They share one place in the column: refresh shows the actions, the reason or the
    // unlock, one at a time.
    stack->addWidget(buildActions(), 0, Qt::AlignHCenter);
    stack->addWidget(buildReason(), 0, Qt::AlignHCenter);
    stack->addWidget(buildUnlock(), 0, Qt::AlignHCenter);

    // At the window's smallest size the unlock does not fit below the telemetry: the wall scrolls then, and
    // the unlock is scrolled into view whole as it opens.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("wallScroll"));
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page is stretched to the viewport, which lets its own stretches centre the content; once
    // the content needs more height than that, the page keeps its minimum and scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThinScrollBar::install(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("wallPage"));
    page->setAutoFillBackground(false);
    content->setParent(page);
    scroll->setWidget(page);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addStretch(1);
    auto* centre = new QHBoxLayout;
    // Same centring as the telemetry strip: in an 800 pixel wide page the content stops at 520 and
    // 140 pixels stay free on either side.
    centre->addStretch(1);
    centre->addWidget(content, 1000);
    centre->addStretch(1);
    rows->addLayout(centre);
    rows->addStretch(1);

    connect(m_flow, &BlockWallFlow::changed, this, &BlockWall::refresh);
    connect(&m_store, &StateStore::wallChanged, this, &BlockWall::refresh);
    // The signals report later changes only, so the state that already exists is read here.
    refresh();
}

BlockWall::~BlockWall() = default;

// Creates both ways out, release and penalty; refresh shows the one that the display's actions
// call for, while the back button stays in either case.
QWidget* BlockWall::buildActions()
{
    m_actions = new QWidget;
    m_actions->setObjectName(QStringLiteral("wallActions"));
    auto* row = buttonRow(10, 24);
    column(m_actions)->addLayout(row);
    m_release = new WallButton(QStringLiteral("请求 ") + QString::number(Constants::temporaryUnblockMinutes) +
                                   QStringLiteral(" 分钟临时解除"),
                               std::nullopt, WallTone::Primary, m_actions);
    m_release->setObjectName(QStringLiteral("releaseButton"));
    m_penalty = new WallButton(QStringLiteral("支付罚金解除"), IconID::Wallet, WallTone::Danger, m_actions);
    m_penalty->setObjectName(QStringLiteral("penaltyButton"));
    auto* back = new WallButton(QStringLiteral("返回上一页"), std::nullopt, WallTone::Ghost, m_actions);
    back->setObjectName(QStringLiteral("backButton"));
    row->addWidget(m_release);
    row->addWidget(m_penalty);
    row->addWidget(back);
    connect(m_release, &QAbstractButton::clicked, this, [this] {
        // Opened first, focused second: the reason block stays hidden until a refresh sees
        // askReason, and a hidden field cannot take the focus.
        m_flow->openReason();
        m_reason->setFocus(Qt::OtherFocusReason);
    });
    // The unlock takes the focus as it shows (see refresh).
    connect(m_penalty, &QAbstractButton::clicked, m_flow, &BlockWallFlow::openUnlock);
    connect(back, &QAbstractButton::clicked, m_flow, &BlockWallFlow::back);
    // The wall's first focus: a reflex Return there starts nothing.
    setFocusProxy(back);
    return m_actions;
}

QWidget* BlockWall::buildReason()
{
    m_reasonEntry = new QWidget;
    m_reasonEntry->setObjectName(QStringLiteral("wallReason"));
    m_reasonEntry->setFixedWidth(stripWidth);
    QVBoxLayout* layout = column(m_reasonEntry, 18);
    auto* input = InputChrome::wallInput(m_reasonEntry);
    input->setPlaceholder(QStringLiteral("说明解除原因（可选）"));
    m_reason = input->lineEdit();
    m_reason->setObjectName(QStringLiteral("reasonField"));
    layout->addWidget(input);
    auto* row = buttonRow(10, 24);
    row->addStretch(1);
    auto* confirm = new WallButton(QStringLiteral("确认临时解除"), std::nullopt, WallTone::Primary, m_reasonEntry);
    confirm->setObjectName(QStringLiteral("confirmReleaseButton"));
    auto* cancel = new WallButton(QStringLiteral("取消"), std::nullopt, WallTone::Ghost, m_reasonEntry);
    cancel->setObjectName(QStringLiteral("cancelReleaseButton"));
    row->addWidget(confirm);
    row->addWidget(cancel);
    row->addStretch(1);
    layout->addLayout(row);
    // textEdited fires for typing only, not for setText, so the text that refresh writes back into
    // the field does not return to the flow as a new edit.
    connect(m_reason, &QLineEdit::textEdited, m_flow, &BlockWallFlow::setReason);
    connect(confirm, &QAbstractButton::clicked, m_flow, &BlockWallFlow::confirmReason);
    // Return in the reason confirms, as in the fields of the drawers.
    connect(m_reason, &QLineEdit::returnPressed, confirm, &QAbstractButton::click);
    connect(cancel, &QAbstractButton::clicked, m_flow, &BlockWallFlow::cancelReason);
    return m_reasonEntry;
}

// Stacks four pages in one column: the form, the line shown while paying, the success and the
// failure. refreshUnlock leaves just the page of the current payment state visible, so the pages
// never need to know of each other.
QWidget* BlockWall::buildUnlock()
{
    m_unlock = new KeyboardLayer;
    m_unlock->setObjectName(QStringLiteral("wallUnlock"));
    // Heard as a dialog as the focus comes in: its title, then what it explains and asks, as it stands then.
    m_unlock->setAccessibleName(QStringLiteral("支付罚金 · 解除严格模式"));
    m_unlock->setDescriber([this] {
        // The description is made from the challenge fields, which belong to the form. On the
        // other pages it would tell of inputs that are not on screen, so it is left empty there.
        if (!m_unlockIdle->isVisible())
            return QString();
        return m_fields->dialogDescription();
    });
    m_unlock->setFixedWidth(unlockWidth);
    QVBoxLayout* layout = column(m_unlock, 20);

    m_unlockIdle = new QWidget(m_unlock);
    QVBoxLayout* idle = column(m_unlockIdle);
    auto* title = text(Typo::ui(12.5, QFont::DemiBold), &Palette::fg, m_unlockIdle);
    title->setText(QStringLiteral("支付罚金 · 解除严格模式"));
    title->setAlignment(Qt::AlignLeft);
    title->setContentsMargins(0, 0, 0, 4);
    idle->addWidget(title);
    m_explanation = text(Typo::ui(11.5), &Palette::muted, m_unlockIdle);
    m_explanation->setText(QStringLiteral("输入解锁密码并选择支付方式，支付成功后解除严格模式锁定。"));
    m_explanation->setAlignment(Qt::AlignLeft);
    idle->addWidget(m_explanation);
    auto* amountBox = new WallPanel(&Palette::surface, m_unlockIdle);
    auto* amountLayout = new QVBoxLayout(amountBox);
    amountLayout->setContentsMargins(10, 8, 10, 8);
    m_amount = text(Typo::mono(12), &Palette::warn, amountBox);
    m_amount->setObjectName(QStringLiteral("penaltyAmount"));
    m_amount->setAlignment(Qt::AlignLeft);
    m_amount->setSingleLine(true);
    amountLayout->addWidget(m_amount);
    idle->addSpacing(12);
    idle->addWidget(amountBox);
    idle->addSpacing(12);
    // The fields get the flow's clock source, so the waiting time they show is counted on the same
    // clock the flow was given.
    m_fields = new UnlockChallengeFields(m_store, true, m_unlockIdle, m_flow->monotonicSource());
    m_fields->setObjectName(QStringLiteral("wallChallenge"));
    idle->addWidget(m_fields);
    auto* note = text(Typo::hint(), &Palette::muted, m_unlockIdle);
    note->setObjectName(QStringLiteral("simulatedNote"));
    note->setText(QStringLiteral("模拟支付 · 不会产生任何扣款"));
    note->setAlignment(Qt::AlignLeft);
    note->setContentsMargins(0, 8, 0, 0);
    idle->addWidget(note);
    auto* chips = buttonRow(8, 12);
    // The selection given here lasts until the first refresh, which sets both chips from the
    // flow's pay method.
    m_wechat = new Chip(QStringLiteral("微信支付"), std::nullopt, true, m_unlockIdle);
    m_wechat->setObjectName(QStringLiteral("wechatChip"));
    m_alipay = new Chip(QStringLiteral("支付宝"), std::nullopt, false, m_unlockIdle);
    m_alipay->setObjectName(QStringLiteral("alipayChip"));
    chips->addWidget(m_wechat);
    chips->addWidget(m_alipay);
    chips->addStretch(1);
    idle->addLayout(chips);
    auto* buttons = buttonRow(10, 12);
    // Left without a title because the amount is part of it; refreshUnlock fills it in.
    m_confirm = new WallButton(QString(), std::nullopt, WallTone::Danger, m_unlockIdle);
    m_confirm->setObjectName(QStringLiteral("confirmPayButton"));
    auto* cancel = new WallButton(QStringLiteral("取消"), std::nullopt, WallTone::Ghost, m_unlockIdle);
    cancel->setObjectName(QStringLiteral("cancelPayButton"));
    buttons->addWidget(m_confirm);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    idle->addLayout(buttons);
    layout->addWidget(m_unlockIdle);

    m_unlockProcessing = text(Typo::ui(12.5, QFont::DemiBold), &Palette::muted, m_unlock);
    m_unlockProcessing->setObjectName(QStringLiteral("payProcessing"));
    holdsFocusWhenAlone(m_unlockProcessing);
    // The member is a plain QWidget because it also serves as a page in refreshUnlock; the object
    // came from text(), so the cast matches its real type.
    static_cast<WallText*>(m_unlockProcessing)->setText(QStringLiteral("支付处理中…"));
    m_unlockProcessing->setContentsMargins(0, 16, 0, 16);
    layout->addWidget(m_unlockProcessing);

    m_unlockSuccess =
        outcome(QStringLiteral("支付成功"), &Palette::success, QStringLiteral("严格模式已解除。"), m_unlock);
    m_unlockSuccess->setObjectName(QStringLiteral("paySuccess"));
    layout->addWidget(m_unlockSuccess);

    m_unlockFail = outcome(PaymentFailure::headline(), &Palette::danger, PaymentFailure::advice(), m_unlock);
    m_unlockFail->setObjectName(QStringLiteral("payFail"));
    auto* fail = static_cast<QVBoxLayout*>(m_unlockFail->layout());
    auto* failButtons = buttonRow(10, 12);
    auto* retry = new WallButton(QStringLiteral("重试"), std::nullopt, WallTone::Danger, m_unlockFail);
    retry->setObjectName(QStringLiteral("retryButton"));
    auto* failCancel = new WallButton(QStringLiteral("取消"), std::nullopt, WallTone::Ghost, m_unlockFail);
    failCancel->setObjectName(QStringLiteral("cancelFailButton"));
    failButtons->addWidget(retry);
    failButtons->addWidget(failCancel);
    failButtons->addStretch(1);
    fail->addLayout(failButtons);
    layout->addWidget(m_unlockFail);

    // Return in a field confirms, as on the focus screen.
    connect(m_fields, &UnlockChallengeFields::submitRequested, this, [this] {
        // The visibility test is needed because click() would still act on a hidden button. The
        // enabled state makes Return obey the same condition as the mouse: a ready challenge and
        // no check running.
        if (m_confirm->isVisible() && m_confirm->isEnabled())
            m_confirm->click();
    });
    // A refusal is told as on the focus screen, the typed text selected for typing over.
    connect(m_flow, &BlockWallFlow::refused, m_fields, &UnlockChallengeFields::showRefusal);
    // Edits make a round trip: the flow stores the text and refreshUnlock writes it back into the
    // fields. This does not loop, since texts set by the program are not reported as edits.
    connect(m_fields, &UnlockChallengeFields::passwordEdited, m_flow, &BlockWallFlow::setUnlockPass);
    connect(m_fields, &UnlockChallengeFields::textEdited, m_flow, &BlockWallFlow::setUnlockText);
    connect(m_wechat, &QAbstractButton::clicked, m_flow,
            [this] { m_flow->setPayMethod(BlockWallFlow::PayMethod::Wechat); });
    connect(m_alipay, &QAbstractButton::clicked, m_flow,
            [this] { m_flow->setPayMethod(BlockWallFlow::PayMethod::Alipay); });
    connect(m_confirm, &QAbstractButton::clicked, m_flow, &BlockWallFlow::confirmUnlock);
    connect(cancel, &QAbstractButton::clicked, m_flow, &BlockWallFlow::dismissUnlock);
    connect(retry, &QAbstractButton::clicked, m_flow, &BlockWallFlow::retry);
    connect(failCancel, &QAbstractButton::clicked, m_flow, &BlockWallFlow::dismissUnlock);
    return m_unlock;
}

// Sets everything from the current state and toggles nothing, so it can run any number of times
// and for either signal. The order matters: display data first, then the unlock with its focus,
// then hiding what is no longer needed.
void BlockWall::refresh()
{
    const std::optional<WallPayload>& wall = m_store.wall();
    // Without a payload the widgets keep their last texts; only the keyboard hold is dropped, so
    // that a hidden wall does not keep the keys.
    if (!wall) {
        m_unlock->release(false); // the shell gives the focus back
        return;                   // hidden by the shell: nothing to show
    }
    m_display = WallDisplay::of(*wall, m_store.state());
    // What the window shell's layer announces: the head line as its name, what was blocked as its description.
    setWindowTitle(m_display.systemLine);
    // The two parts are joined as sentences: title A and target line B are told as "A。B".
    setAccessibleDescription(m_display.title + QStringLiteral("。") + m_display.targetLine);
    m_system->setText(m_display.systemLine);
    m_badge->set(m_display.badge, m_display.locked);
    m_title->setText(m_display.title);
    m_target->setText(m_display.targetLine);
    m_subtitle->setText(m_display.subtitle.value_or(QString()));
    m_subtitle->setVisible(m_display.subtitle.has_value());
    m_targetCell->setText(wall->label);
    // There is no timer here: the time left moves on only when one of the two signals brings a
    // refresh.
    m_remainingCell->setText(m_store.wallRemainingLabel());
    m_modeCell->setText(m_display.modeLabel);
    m_strict->setVisible(m_display.locked);

    // The unlock wins if both are asked for: the reason shows only without it, and the actions
    // show only when neither is open.
    const bool reason = m_flow->askReason();
    const bool unlock = m_flow->askUnlock();
    // The flow's change may reach the wall before the fields: they read it now, so their first focus is known.
    m_fields->refresh();
    // What shows comes first and takes the focus from what goes, so the focus never passes through nothing.
    if (unlock)
        m_unlock->setVisible(true);
    // Runs before the first input is focused below, because it sets the introduction that the
    // focused input tells as the focus comes in.
    refreshUnlock();
    // True only on the refresh that opens the unlock. Later ones, such as those after a keystroke,
    // must not pull the focus back to the first input.
    if (unlock && !m_unlock->isHolding()) {
        // Focused first: the wait line, which holds the focus while nothing is to be typed, is no Tab stop.
        QWidget* first = m_fields->firstFocus();
        if (first)
            ReadingOrder::focus(first, Qt::OtherFocusReason);
        // The penalty button is named as the place the focus returns to, being the one that opened
        // the unlock. `first` may be null when neither an input nor the wait line shows.
        m_unlock->hold(first, FocusReturn::of(m_penalty));
        ReadingOrder::reveal(m_unlock);
    }
    m_actions->setVisible(!reason && !unlock);
    m_release->setVisible(m_display.actions == WallDisplay::Actions::Release);
    m_penalty->setVisible(m_display.actions == WallDisplay::Actions::Penalty);
    m_reasonEntry->setVisible(reason && !unlock);
    // setText moves the cursor to the end and clears the undo history even for an equal text, so
    // it is called only on a real difference; otherwise typing in the middle of the reason would
    // jump.
    if (m_reason->text() != m_flow->reason())
        m_reason->setText(m_flow->reason());
    if (!unlock) {
        // Comes after the actions are shown again, as a hidden penalty button could not take the
        // focus back, and before the layer hides, so the focus has left it by then.
        m_unlock->release();
        m_unlock->setVisible(false);
    }
}

// Switches to the page of the payment state, carries the focus over, then updates the form. The
// form is updated on every state, also while hidden, so it is right when a retry brings it back.
void BlockWall::refreshUnlock()
{
    // Indexed by the numeric value of the pay state, so the order must match that enumeration, and
    // a new state needs its page here or the index runs past the end.
    QWidget* const pages[] = {m_unlockIdle, m_unlockProcessing, m_unlockSuccess, m_unlockFail};
    QWidget* const current = pages[int(m_flow->payState())];
    // Read before the page is shown, since afterwards it would always be false. It looks at the
    // page's own hidden flag, not at whether the wall around it is on screen.
    const bool arriving = current->isHidden();
    current->setVisible(true);
    // The page that goes hands its focus to the one shown next: its first control, else its line (the payment
    // being settled, its success), the wait line when only the wait is left.
    const QWidget* focused = window()->focusWidget();
    // Moves the focus only if it sits in a page that is about to go. Focus outside the unlock, or
    // already in the current page, is left where it is.
    if (focused && m_unlock->isAncestorOf(focused) && !current->isAncestorOf(focused)) {
        QWidget* first = ReadingOrder::next(current, nullptr, true);
        if (current == m_unlockIdle)
            first = m_fields->firstFocus() ? m_fields->firstFocus() : first;
        else if (!first)
            first = current == m_unlockProcessing ? m_unlockProcessing : m_unlockSuccess->findChild<WallText*>();
        if (first)
            ReadingOrder::focus(first, Qt::OtherFocusReason);
    }
    // Hidden only after the focus has moved on, because Qt passes the focus of a widget being
    // hidden to another one by itself.
    for (QWidget* page : pages) {
        if (page != current)
            page->setVisible(false);
    }
    // Announced once per arrival: further refreshes on the same failure stay silent, and a failure
    // after a retry is told again.
    if (arriving && current == m_unlockFail)
        PaymentFailure::tell(m_unlock);
    const QString amount = QString::number(m_display.penalty);
    m_amount->setText(QStringLiteral("罚金 ¥") + amount);
    m_confirm->setTitle(QStringLiteral("确认支付 ¥") + amount);
    // The explanation already ends in "。" and the amount does not, so with a penalty of 50 the
    // introduction closes with "罚金 ¥50。".
    m_fields->setIntroduction(UnlockChallengeFields::told({m_explanation->text(), m_amount->text()}));
    // Disabled during a check too, so a second press cannot submit the same challenge twice.
    m_confirm->setEnabled(m_flow->unlockReady() && !m_flow->checking());
    m_wechat->setSelected(m_flow->payMethod() == BlockWallFlow::PayMethod::Wechat);
    m_alipay->setSelected(m_flow->payMethod() == BlockWallFlow::PayMethod::Alipay);
    // An unchanged text leaves the cursor alone, so this may follow each keystroke; when the flow
    // has cleared a text, the input empties with it.
    m_fields->setPassword(m_flow->unlockPass());
    m_fields->setText(m_flow->unlockText());
}

void BlockWall::paintEvent(QPaintEvent*)
{
    const Palette& palette = PaletteContext::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), palette.bg);
    // The centre is at half the width and 24% of the height, at (500, 192) for a 1000 by 800 wall,
    // with a fixed radius of 520 whatever the size.
    QRadialGradient glow(QPointF(width() * 0.5, height() * 0.24), 520);
    QColor warm = palette.warn;
    warm.setAlphaF(0.07);
    // The glow ends in its own colour at zero alpha, so it fades out without an edge. Beyond the
    // radius the last stop continues, which is why the whole rectangle can be filled.
    QColor clear = palette.warn;
    clear.setAlphaF(0);
    glow.setColorAt(0, warm);
    glow.setColorAt(1, clear);
    painter.fillRect(rect(), glow);
}

} // namespace tolvane
