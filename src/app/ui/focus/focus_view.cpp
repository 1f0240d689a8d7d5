#include "ui/focus/focus_view.h"

#include "model/format.h"
#include "store/state_store.h"
#include "ui/focus/focus_dialogs.h"
#include "ui/focus/focus_texts.h"
#include "ui/focus/idle_panel.h"
#include "ui/focus/progress_ring.h"
#include "ui/focus/schedule_drawer.h"
#include "ui/focus/session_panel.h"
#include "ui/kit/announcement.h"
#include "ui/kit/badge_label.h"
#include "ui/kit/card_box.h"
#include "ui/kit/centred_column.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/icon.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/reveal.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"
#include "ui/kit/view_header.h"
#include "ui/unlock/challenge_layout.h"
#include "ui/unlock/unlock_challenge_fields.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvane {
namespace {

TextLabel* noticeText(QWidget* parent)
{
    auto* text = new TextLabel(QString(), Typo::ui(12), PaletteColor(&Palette::fg), parent);
    text->setWordWrap(true);
    return text;
}

} // namespace

FocusView::FocusView(StateStore& store, ModalHost& modals, QWidget* parent, FocusSeams seams)
    : QWidget(parent)
    , m_store(store)
    , m_modals(modals)
    , m_seams(seams.completed())
{
    setObjectName(QStringLiteral("focusView"));
    QVBoxLayout* stack = addCentredColumn(this, QStringLiteral("focusColumn")).layout;
    stack->addWidget(makeHeader());
    auto* card = new CardBox(std::nullopt, std::nullopt, 24);
    card->setObjectName(QStringLiteral("focusCard"));
    stack->addWidget(card);
    stack->addStretch(1);

    QVBoxLayout* content = card->contentLayout();
    m_lockBanner = makeLockBanner();
    m_ringRow = makeRing();
    m_tamper = makeTamperPanel();
    m_break = makeBreakPanel();
    m_session = new SessionPanel;
    m_penalty = new PenaltyDialog(store, m_seams.monotonic);
    m_password = new PasswordDialog(store, m_seams.monotonic);
    m_idle = new IdlePanel(store, m_seams);
    m_confirm = new ConfirmBox;
    for (QWidget* part : {m_lockBanner, m_ringRow, m_tamper, m_break, static_cast<QWidget*>(m_session),
                          static_cast<QWidget*>(m_penalty), static_cast<QWidget*>(m_password),
                          static_cast<QWidget*>(m_idle), static_cast<QWidget*>(m_confirm)})
        content->addWidget(part);
    // The question shows whole, with room below it, as its buttons take the focus.
    Reveal::together(m_confirm, m_confirm);

    connectParts();
    connect(&m_store, &StateStore::stateChanged, this, &FocusView::refresh);
    connect(&m_store, &StateStore::unlockChanged, this, &FocusView::refresh);
    m_wasIdle = !m_store.state().focusSession.isActive();
    refresh();
}

FocusView::~FocusView()
{
    if (m_schDrawer)
        m_modals.withdraw(m_drawerTicket, ModalHost::Withdrawal::GoingAway);
}

QWidget* FocusView::makeHeader()
{
    auto* header = new ViewHeader(ViewID::Focus);
    header->setObjectName(QStringLiteral("focusHeader"));
    m_regret = new TextLabel(QString(), Typo::mono(11), PaletteColor(&Palette::muted));
    m_regret->setObjectName(QStringLiteral("regretBadge"));
    m_start = new TextButton(QStringLiteral("开始专注"), ButtonTone::Primary);
    m_start->setObjectName(QStringLiteral("startButton"));
    m_start->setIcon(IconID::Play);
    m_start->setIconSize(13);
    header->addTrailing(m_regret);
    header->addTrailing(m_start);
    return header;
}

QWidget* FocusView::makeLockBanner()
{
    auto* box = new FramedBox(PaletteColor([](const Palette& p) { return p.washOverBackground(p.danger); }),
                              PaletteColor([](const Palette& p) { return p.borderTint(p.danger, 0.45); }),
                              QMargins(12, 10, 12, 10), QBoxLayout::LeftToRight);
    box->contentLayout()->setSpacing(10);
    box->contentLayout()->addWidget(new BadgeLabel(QStringLiteral("严格模式"), BadgeTone::Danger, IconID::Lock), 0,
                                    Qt::AlignVCenter);
    m_lockText = noticeText(box);
    m_lockText->setObjectName(QStringLiteral("lockText"));
    m_lockText->setToldWithControl(true);
    // It takes the focus when a session leaves nothing to press (see handFocusOnward), told by its words.
    box->setObjectName(QStringLiteral("lockNotice"));
    box->setFocusPolicy(Qt::ClickFocus);
    setAccessibleRole(box, QAccessible::StaticText);
    FocusRing::follow(box, Metrics::radiusSm);
    m_lockBox = box;
    box->contentLayout()->addWidget(m_lockText, 1, Qt::AlignVCenter);
    QWidget* banner = padded(box, QMargins(0, 14, 0, 0));
    banner->setObjectName(QStringLiteral("lockBanner"));
    return banner;
}

QWidget* FocusView::makeRing()
{
    m_ring = new ProgressRing;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("ringRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 16);
    line->addStretch(1);
    line->addWidget(m_ring);
    line->addStretch(1);
    return row;
}

QWidget* FocusView::makeTamperPanel()
{
    auto* box = new FramedBox(PaletteColor(&Palette::surfaceWarm),
                              PaletteColor([](const Palette& p) { return p.borderTint(p.warn, 0.5); }),
                              QMargins(12, 10, 12, 10), QBoxLayout::LeftToRight);
    box->contentLayout()->setSpacing(6);
    auto* icon = new Icon(IconID::Alert, 13);
    icon->setColor(PaletteColor(&Palette::warn));
    box->contentLayout()->addWidget(icon, 0, Qt::AlignVCenter);
    TextLabel* text = noticeText(box);
    text->setObjectName(QStringLiteral("tamperText"));
    text->setSourceText(FocusTexts::tamperNotice());
    box->contentLayout()->addWidget(text, 1, Qt::AlignVCenter);
    QWidget* panel = padded(box, QMargins(0, 0, 0, 14));
    panel->setObjectName(QStringLiteral("tamperPanel"));
    return panel;
}

QWidget* FocusView::makeBreakPanel()
{
    auto* box = new FramedBox(PaletteColor(&Palette::surfaceWarm), PaletteColor(&Palette::border),
                              QMargins(12, 10, 12, 10), QBoxLayout::TopToBottom);
    m_breakText = noticeText(box);
    m_breakText->setObjectName(QStringLiteral("breakText"));
    box->contentLayout()->addWidget(m_breakText);
    QWidget* panel = padded(box, QMargins(0, 0, 0, 14));
    panel->setObjectName(QStringLiteral("breakPanel"));
    return panel;
}

void FocusView::connectParts()
{
    connect(m_start, &TextButton::clicked, this, &FocusView::startSession);
    connect(m_session, &SessionPanel::stopRequested, this, [this] {
        m_confirmStop = true;
        refresh();
        // Into the question, on its safe answer: a second Space does not end the session.
        if (m_confirm->isVisible())
            ReadingOrder::focus(m_confirm->cancelButton(), Qt::OtherFocusReason);
    });
    connect(m_session, &SessionPanel::passwordRequested, this, &FocusView::openPasswordDialog);
    connect(m_session, &SessionPanel::penaltyRequested, this, &FocusView::openPenaltyDialog);
    connect(m_confirm, &ConfirmBox::confirmRequested, this, &FocusView::confirmStop);
    connect(m_confirm, &ConfirmBox::cancelRequested, this, [this] {
        m_confirmStop = false;
        refresh();
    });

    connect(m_penalty, &PenaltyDialog::payRequested, this, &FocusView::handlePay);
    connect(m_penalty, &PenaltyDialog::cancelRequested, this, &FocusView::dismissUnlock);
    connect(m_penalty, &PenaltyDialog::doneRequested, this, &FocusView::dismissUnlock);
    connect(m_penalty, &PenaltyDialog::methodRequested, this, [this](PayMethod method) {
        m_payMethod = method;
        refresh();
    });
    connect(m_penalty, &PenaltyDialog::retryRequested, this, [this] {
        m_payState = PayState::Idle;
        refresh();
    });
    connect(m_penalty, &PenaltyDialog::failCancelRequested, this, &FocusView::closeFailedPayment);
    connect(m_password, &PasswordDialog::confirmRequested, this, &FocusView::handlePasswordTerminate);
    connect(m_password, &PasswordDialog::cancelRequested, this, &FocusView::dismissUnlock);
    for (UnlockChallengeFields* fields : {m_penalty->fields(), m_password->fields()}) {
        connect(fields, &UnlockChallengeFields::passwordEdited, this, &FocusView::setUnlockPass);
        connect(fields, &UnlockChallengeFields::textEdited, this, &FocusView::setUnlockText);
    }

    connect(m_idle, &IdlePanel::scheduleEditRequested, this, &FocusView::openScheduleDrawer);
}

void FocusView::refresh()
{
    const FocusDerived d = FocusDerived::of(m_store.state());
    followSession(d);
    ensureUnlockFlow(d);

    const HeaderTrailing trailing = d.headerTrailing();
    // Texts that count the seconds are written only while they show, each before it shows (a part that shows
    // may announce its text): hidden, each second would lay out a text nobody sees.
    if (trailing == HeaderTrailing::RegretBadge)
        m_regret->setSourceText(FocusTexts::regretBadge(d.coolRemain));
    m_regret->setVisible(trailing == HeaderTrailing::RegretBadge);

    m_lockBanner->setVisible(d.hardLocked);
    m_lockText->setSourceText(FocusTexts::lockBanner(d.fs.forced));
    if (d.hardLocked)
        updateAccessibleName(m_lockBox, QStringLiteral("严格模式 · ") + m_lockText->sourceText());
    m_ringRow->setVisible(!d.idle);
    if (!d.idle)
        m_ring->display(d.fs.progress(), Format::clock(d.fs.remainingSec), FocusTexts::ringCaption(d.breaking));
    m_tamper->setVisible(d.fs.tampered);
    if (d.breaking)
        m_breakText->setSourceText(FocusTexts::breakNotice(d.fs.remainingSec));
    m_break->setVisible(d.breaking);

    // What shows comes first, then a focused part that goes hands the focus on, then it hides: the focus
    // moves straight to its successor, never through another control on the way.
    const Part parts[] = {{m_start, trailing == HeaderTrailing::StartButton, nullptr},
                          {m_session, !d.idle, nullptr},
                          {m_penalty, m_showUnlock, m_session->penaltyButton()},
                          {m_password, m_pwOpen, m_session->passwordButton()},
                          {m_idle, d.idle, nullptr},
                          {m_confirm, m_confirmStop, m_session->stopButton()}};
    if (m_confirmStop)
        m_confirm->display(d.fs.elapsedSec);
    for (const Part& part : parts) {
        if (part.shown)
            part.widget->setVisible(true);
    }
    if (!d.idle)
        m_session->display(d);
    if (d.idle)
        m_idle->refresh();
    // A dialog that goes lets go of the keyboard first, so the focus it holds can be handed on.
    for (KeyboardLayer* dialog : {static_cast<KeyboardLayer*>(m_penalty), static_cast<KeyboardLayer*>(m_password)}) {
        const bool shown = dialog == m_penalty ? m_showUnlock : m_pwOpen;
        if (!shown && dialog->isHolding())
            dialog->release(false);
    }
    handFocusOnward(parts);

    const bool ready = unlockReady();
    m_penalty->display(m_payState, m_payMethod, d.penalty, ready);
    m_password->display(ready);
    for (UnlockChallengeFields* fields : {m_penalty->fields(), m_password->fields()}) {
        fields->setPassword(m_unlockPass);
        fields->setText(m_unlockText);
    }
    for (const Part& part : parts) {
        if (!part.shown)
            part.widget->setVisible(false);
    }
    // Once hidden: a focused start button that a session disables hands its focus on like the rest.
    m_start->setEnabled(m_store.canStart());
}

// A focused part that is about to hide gives the focus to the first control of what shows in its place: the
// session's controls once a session runs (终止 while it can stop), the idle panel once the session has
// ended; else back to the button that opened it, else to the nearest control.
void FocusView::handFocusOnward(std::span<const Part> parts)
{
    QWidget* focused = window()->focusWidget();
    const auto inside = [](const QWidget* part, const QWidget* widget) {
        return widget && (part == widget || part->isAncestorOf(widget));
    };
    const auto going = std::find_if(parts.begin(), parts.end(),
                                    [&](const Part& part) { return !part.shown && inside(part.widget, focused); });
    if (going == parts.end())
        return;
    const auto staying = [&](const QWidget* widget) {
        return std::none_of(parts.begin(), parts.end(),
                            [&](const Part& part) { return !part.shown && inside(part.widget, widget); });
    };
    QWidget* stop = m_session->stopButton();
    QWidget* target = nullptr;
    if (going->widget == m_start && staying(m_session)) {
        target = ReadingOrder::next(m_session, nullptr, true);
        // A strict session that nothing stops leaves no control to press: the focus stays on the screen, on the
        // banner that says why, and the start is told.
        if (!target && m_lockBanner->isVisible()) {
            target = m_lockBox;
            Announcement::say(this, QStringLiteral("专注开始"));
        }
    } else if (going->widget != m_session && staying(stop) && stop->isVisible() && stop->isEnabled())
        target = stop;
    else if (staying(m_idle))
        target = ReadingOrder::next(m_idle, nullptr, true);
    if (!target && going->opener && staying(going->opener) && going->opener->isVisible() && going->opener->isEnabled())
        target = going->opener;
    if (!target) {
        const QList<QWidget*> stops = ReadingOrder::tabStops(this);
        const auto first = std::find_if(stops.begin(), stops.end(), staying);
        target = first != stops.end() ? *first : nullptr;
    }
    if (target)
        ReadingOrder::focus(target, Qt::OtherFocusReason);
}

// A session that returns to idle takes its dialogs with it, so none of them acts on a later session. A screen
// reader hears a session start with the ring's caption and time, and its end, unless a toast tells of it.
void FocusView::followSession(const FocusDerived& d)
{
    if (d.idle == m_wasIdle)
        return;
    m_wasIdle = d.idle;
    ++m_sessionGeneration;
    if (!d.idle) {
        Announcement::say(this, FocusTexts::ringCaption(d.breaking) + u' ' + Format::clock(d.fs.remainingSec));
        return;
    }
    if (!m_store.toast())
        Announcement::say(this, QStringLiteral("专注结束"));
    m_confirmStop = false;
    m_showUnlock = false;
    m_pwOpen = false;
    m_payState = PayState::Idle;
    m_unlockPass.clear();
    m_unlockText.clear();
}

// An unlock dialog never shows a confirmation button that cannot work: without a flow (another part of the
// application dropped it) a new one is started while the session is still locked.
void FocusView::ensureUnlockFlow(const FocusDerived& d)
{
    if ((m_showUnlock || m_pwOpen) && d.hardLocked && !m_store.unlock() && !m_submitting)
        m_store.beginUnlock();
}

void FocusView::startAfresh()
{
    // A payment being settled ends the unlock attempt by its outcome; any other attempt goes with its dialog.
    const bool dropAttempt = (m_showUnlock || m_pwOpen) && m_payState != PayState::Processing;
    if (m_payState == PayState::Processing)
        m_unseenPayment = m_paymentSerial;
    m_confirmStop = false;
    m_showUnlock = false;
    m_unlockPass.clear();
    m_unlockText.clear();
    m_payMethod = PayMethod::Wechat;
    m_payState = PayState::Idle;
    m_pwOpen = false;
    closeScheduleDrawer();
    m_editSch.reset();
    m_idle->startAfresh();
    if (dropAttempt)
        m_store.cancelUnlock(); // after the flags: an open dialog would start a new attempt
    refresh();
}

void FocusView::startSession()
{
    m_confirmStop = false;
    const FocusConfig cfg = m_store.state().focusConfig;
    m_store.startFocus(FocusDerived::startSeconds(cfg), cfg.mode, cfg.theme, cfg.protection);
    refresh();
}

void FocusView::confirmStop()
{
    m_store.terminateFocus();
    m_confirmStop = false;
    refresh();
}

void FocusView::openScheduleDrawer(const std::optional<FocusSchedule>& schedule)
{
    m_editSch = schedule;
    if (m_schDrawer)
        m_modals.withdraw(m_drawerTicket);
    m_schDrawer = true;
    m_drawerTicket =
        m_modals.present({ModalStyle::Drawer,
                          [this] {
                              auto* drawer = new ScheduleDrawer(m_store, m_editSch, m_seams.now);
                              connect(drawer, &DrawerChrome::closeRequested, this, &FocusView::closeScheduleDrawer);
                              return static_cast<QWidget*>(drawer);
                          },
                          [this] { closeScheduleDrawer(); }},
                         this);
}

void FocusView::closeScheduleDrawer()
{
    if (!m_schDrawer)
        return;
    m_schDrawer = false;
    m_modals.withdraw(m_drawerTicket);
}

} // namespace tolvane
