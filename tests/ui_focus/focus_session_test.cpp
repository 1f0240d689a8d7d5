/*
 * Follows a focus session through the view, from the idle panel's start button over the running
 * controls to its stop, its natural end or its break. Most tests build a state, often with
 * runningState(protection, forced, elapsed seconds), hand it to makeView and then act by click, by
 * key or by advance, which lets seconds pass. They compare the store's session with what the view
 * shows, so both sides of an action are covered. The keyboard tests also follow where the focus
 * lands and what a screen reader hears.
 */
#include "focus_view_fixture.h"

#include "services/block_inputs.h"
#include "ui/focus/focus_dialogs.h"
#include "ui/focus/idle_panel.h"
#include "ui/focus/progress_ring.h"
#include "ui/focus/session_panel.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui_support/accessibility_walk.h"
#include "ui_support/announcements.h"
#include "ui_support/widget_probe.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

using namespace tolvane;

namespace {

class FocusSessionTest : public test::FocusViewTest {
protected:
    // Looks the label up by its object name and reads its source text. The name must belong to a
    // TextLabel in the current view, as the result of find is used directly.
    QString text(const QString& name) { return find<TextLabel>(name)->sourceText(); }
};

} // namespace

TEST_F(FocusSessionTest, StartingEachModeWritesTheSessionAndTheBlockingInputs)
{
    struct Case {
        FocusMode mode;
        qint64 minutes;
        qint64 seconds;
        const char* clock;
    };
    // The session counts in seconds while the settings hold minutes: 45 minutes give 2700 s and
    // the clock 00:45:00, 90 minutes give 5400 s and 01:30:00.
    for (const Case c :
         {Case{FocusMode::Pomodoro, 45, 2700, "00:45:00"}, Case{FocusMode::Oneoff, 90, 5400, "01:30:00"}}) {
        AppState state;
        state.focusConfig.mode = c.mode;
        state.focusConfig.pomodoroMinutes = c.mode == FocusMode::Pomodoro ? c.minutes : 25;
        state.focusConfig.oneoffMinutes = c.mode == FocusMode::Oneoff ? c.minutes : 45;
        state.focusConfig.theme = QStringLiteral("阅读");
        state.focusConfig.protection = ProtectionLevel::None;
        makeView(state);
        // Blocking is derived from the store's state, so it is checked before and after the click
        // to show that the start turned it on. It does so even with no protection chosen.
        EXPECT_FALSE(BlockInputs::from(store->state()).active);
        click(view->startButton());
        const FocusSession& s = store->state().focusSession;
        EXPECT_EQ(s.state, FocusState::Running);
        EXPECT_EQ(s.totalSec, c.seconds);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.theme, QStringLiteral("阅读"));
        EXPECT_EQ(s.protection, ProtectionLevel::None);
        EXPECT_TRUE(BlockInputs::from(store->state()).active);
        EXPECT_FALSE(shown(view->startButton()));
        EXPECT_TRUE(shown(view->ring()));
        EXPECT_FALSE(shown(view->idlePanel()));
        EXPECT_EQ(view->ring()->timeLabel()->sourceText(), QString::fromLatin1(c.clock));
    }
}

// Started from the keyboard, the focus goes from the start button, which goes, to the session's 终止, inside a
// panel named by the session's title, which a screen reader says on the way.
TEST_F(FocusSessionTest, AStartFromTheKeyboardLandsOnTheStopInsideTheNamedSession)
{
    AppState state;
    state.focusConfig.theme = QStringLiteral("阅读");
    state.focusConfig.protection = ProtectionLevel::None;
    makeView(state);
    view->startButton()->setFocus(Qt::TabFocusReason);
    // Created just before the key press, so that what is heard belongs to the start and not to the
    // building of the view.
    test::Announcements announcements;
    QTest::keyClick(view->startButton(), Qt::Key_Space);
    ASSERT_TRUE(store->state().focusSession.isActive());
    EXPECT_EQ(QApplication::focusWidget(), view->sessionPanel()->stopButton());
    test::settle(root.get());
    // The test sets neither mode nor length, so the 25 minutes here and the pomodoro title below
    // come from the defaults of AppState.
    EXPECT_EQ(announcements.heard(), QStringList{QStringLiteral("专注中 00:25:00")});
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(view->sessionPanel());
    EXPECT_EQ(panel->role(), QAccessible::Pane);
    EXPECT_EQ(panel->text(QAccessible::Name), QStringLiteral("当前会话 · 番茄工作法 · 「阅读」"));
}

TEST_F(FocusSessionTest, ScheduleModeHasNoStartButtonAndZeroMinutesDisableIt)
{
    AppState state;
    state.focusConfig.mode = FocusMode::Schedule;
    makeView(state);
    EXPECT_FALSE(shown(view->startButton()));
    EXPECT_TRUE(shown(find(QStringLiteral("scheduleCard"))));
    EXPECT_FALSE(shown(find(QStringLiteral("focusSettings"))));

    // Changes the settings under an open view, which must bring the start button back for the new
    // mode and disable it for a length of zero.
    store->setFocusConfig([](FocusConfig& c) {
        c.mode = FocusMode::Oneoff;
        c.oneoffMinutes = 0;
    });
    EXPECT_TRUE(shown(view->startButton()));
    EXPECT_FALSE(view->startButton()->isEnabled());
    // A click on the disabled button must leave the store without a session.
    click(view->startButton());
    EXPECT_FALSE(store->state().focusSession.isActive());
    store->setFocusConfig([](FocusConfig& c) { c.oneoffMinutes = 5; });
    EXPECT_TRUE(view->startButton()->isEnabled());
}

// Three rules are laid out as a table. Without force, stopping is closed only under Strict; with
// force, it is open only under Regret in its first 60 seconds. The unlock buttons follow force
// alone, and the banner shows for a forced or a strict session.
TEST_F(FocusSessionTest, ControlRowForEachProtectionForcedAndRegretWindow)
{
    struct Case {
        ProtectionLevel protection;
        bool forced;
        qint64 elapsed;
        bool stopEnabled;
        bool unlockButtons;
        bool banner;
        const char* badge; // empty: none
    };
    // The badge counts down from 60 seconds: 10 elapsed leave 50s, 59 leave 1s, and at 60 it is
    // gone. The pair 59 and 60 pins the exact second at which a forced session loses its stop
    // button.
    const Case cases[] = {
        {ProtectionLevel::None, false, 0, true, false, false, ""},
        {ProtectionLevel::Regret, false, 10, true, false, false, "反悔期 50s"},
        {ProtectionLevel::Regret, false, 70, true, false, false, ""},
        {ProtectionLevel::Strict, false, 0, false, false, true, ""},
        {ProtectionLevel::Regret, true, 59, true, true, true, "反悔期 1s"},
        {ProtectionLevel::Regret, true, 60, false, true, true, ""},
        {ProtectionLevel::None, true, 0, false, true, true, ""},
        {ProtectionLevel::Strict, true, 0, false, true, true, ""},
    };
    for (const Case& c : cases) {
        makeView(runningState(c.protection, c.forced, c.elapsed));
        SessionPanel* panel = view->sessionPanel();
        // Names the row in failure messages by the protection's number, the force and the elapsed
        // seconds, since the rows share one loop.
        const std::string name =
            std::to_string(int(c.protection)) + (c.forced ? " forced " : " ") + std::to_string(c.elapsed);
        EXPECT_TRUE(shown(panel->stopButton())) << name;
        EXPECT_EQ(panel->stopButton()->isEnabled(), c.stopEnabled) << name;
        EXPECT_EQ(shown(panel->passwordButton()), c.unlockButtons) << name;
        EXPECT_EQ(shown(panel->penaltyButton()), c.unlockButtons) << name;
        EXPECT_EQ(shown(view->lockBanner()), c.banner) << name;
        EXPECT_EQ(shown(view->regretBadge()), *c.badge != 0) << name;
        if (*c.badge) {
            EXPECT_EQ(view->regretBadge()->sourceText(), QString::fromUtf8(c.badge)) << name;
        }
        // The banner's wording depends on force: a forced session offers the penalty as a way out,
        // a strict one without force can only be waited out.
        if (c.banner) {
            EXPECT_EQ(text(QStringLiteral("lockText")), c.forced
                                                            ? QStringLiteral("会话无法暂停或终止 · 可支付罚金提前终止")
                                                            : QStringLiteral("会话无法暂停或终止 · 需等到时间结束"))
                << name;
        }
        // Checked for the hidden button as well, so the title does not depend on the unlock
        // buttons being shown.
        EXPECT_EQ(panel->penaltyButton()->title(), QStringLiteral("支付罚金 ¥10")) << name;
    }
}

// The same edge as 59 and 60 in the table, but reached by ticks in one view: 58 becomes 59 with 1s
// left, then 60 closes the window. The unlock buttons must stay usable when the stop button is
// disabled.
TEST_F(FocusSessionTest, RegretWindowRunsOutWithTheTicks)
{
    makeView(runningState(ProtectionLevel::Regret, true, 58));
    SessionPanel* panel = view->sessionPanel();
    advance(1);
    EXPECT_EQ(view->regretBadge()->sourceText(), QStringLiteral("反悔期 1s"));
    EXPECT_TRUE(panel->stopButton()->isEnabled());
    advance(1);
    EXPECT_FALSE(shown(view->regretBadge()));
    EXPECT_FALSE(panel->stopButton()->isEnabled());
    EXPECT_TRUE(panel->passwordButton()->isEnabled());
    EXPECT_TRUE(panel->penaltyButton()->isEnabled());
}

TEST_F(FocusSessionTest, StopConfirmationShowsTheFocusedTimeAndEnds)
{
    // 754 seconds are 12 minutes and 34 seconds, the time the question must tell.
    makeView(runningState(ProtectionLevel::None, false, 754));
    click(view->sessionPanel()->stopButton());
    EXPECT_TRUE(shown(view->confirmBox()));
    EXPECT_EQ(text(QStringLiteral("confirmText")),
              QStringLiteral("确认终止本次专注？已专注 00:12:34，本次进度将丢失。"));
    click(view->confirmBox()->cancelButton());
    EXPECT_FALSE(shown(view->confirmBox()));
    EXPECT_TRUE(store->state().focusSession.isActive());

    // Asked a second time because the cancel above closed the box; only the confirm button ends
    // the session.
    click(view->sessionPanel()->stopButton());
    click(view->confirmBox()->confirmButton());
    EXPECT_FALSE(store->state().focusSession.isActive());
    EXPECT_FALSE(shown(view->confirmBox()));
    EXPECT_TRUE(shown(view->idlePanel()));
}

// The question asked later in the session tells the time focused by then, and counts on while it is open.
TEST_F(FocusSessionTest, StopConfirmationOpenedLaterShowsTheTimeFocusedByThen)
{
    makeView(runningState(ProtectionLevel::None, false, 754));
    // Moves from 754 to 759 seconds before the question is asked, so a text fixed when the view
    // was built would still say 00:12:34 and fail.
    advance(5);
    click(view->sessionPanel()->stopButton());
    ASSERT_TRUE(shown(view->confirmBox()));
    EXPECT_EQ(text(QStringLiteral("confirmText")),
              QStringLiteral("确认终止本次专注？已专注 00:12:39，本次进度将丢失。"));
    advance(1);
    EXPECT_EQ(text(QStringLiteral("confirmText")),
              QStringLiteral("确认终止本次专注？已专注 00:12:40，本次进度将丢失。"));
}

// From the keyboard: the question is announced once and takes the focus onto its safe answer, 取消; its
// closing gives the focus back to 终止, or to the idle panel once the session has ended.
TEST_F(FocusSessionTest, TheStopConfirmationIsAnnouncedAndHoldsAndGivesBackTheFocus)
{
    makeView(runningState(ProtectionLevel::None, false, 754));
    TextButton* stop = view->sessionPanel()->stopButton();
    stop->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(stop->hasFocus());
    test::Announcements announcements;
    QTest::keyClick(stop, Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), view->confirmBox()->cancelButton());
    EXPECT_EQ(announcements.heard(),
              QStringList{QStringLiteral("确认终止本次专注？已专注 00:12:34，本次进度将丢失。")});

    // The key goes to whichever widget has the focus, here the cancel button, as a user pressing
    // Space twice would do. The session must survive that.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(shown(view->confirmBox()));
    EXPECT_EQ(QApplication::focusWidget(), stop);

    QTest::keyClick(stop, Qt::Key_Space);
    EXPECT_EQ(announcements.heard().size(), 2); // asked again, told again
    TextButton* confirm = view->confirmBox()->confirmButton();
    confirm->setFocus(Qt::TabFocusReason);
    QTest::keyClick(confirm, Qt::Key_Space);
    ASSERT_FALSE(store->state().focusSession.isActive());
    // The stop button is gone with the session, so the focus needs a new home. It must be a
    // visible widget inside the idle panel, not a hidden one or none at all.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(view->idlePanel()->isAncestorOf(focused)) << focused->objectName().toStdString();
    EXPECT_TRUE(shown(focused));
    test::settle(root.get());
    // Two questions and then the end of the session. The cancelled question added nothing of its
    // own.
    ASSERT_EQ(announcements.heard().size(), 3);
    EXPECT_EQ(announcements.heard().last(), QStringLiteral("专注结束"));
}

// A session that runs out is told by the store's toast; the screen adds no word of its own to it.
TEST_F(FocusSessionTest, ASessionThatRunsOutIsHeardOnceByItsToast)
{
    makeView(runningState(ProtectionLevel::None, false, 0));
    test::Announcements announcements;
    // The store takes the session to its end in one call, without ticks or a click. The two checks
    // below make sure it ended as completed before the silence is judged.
    store->resumeSessionUntil(store->now(), std::nullopt);
    ASSERT_FALSE(store->state().focusSession.isActive());
    ASSERT_EQ(store->toast(), QStringLiteral("本次专注完成"));
    test::settle(root.get());
    // These are the words heard after a confirmed stop. Here they would come on top of the toast.
    EXPECT_FALSE(announcements.heard().contains(QStringLiteral("专注结束")));
}

// Escape answers the question as 取消 does, and the focus goes back to 终止.
TEST_F(FocusSessionTest, EscapeAnswersTheStopQuestionWithCancel)
{
    makeView(runningState(ProtectionLevel::None, false, 10));
    TextButton* stop = view->sessionPanel()->stopButton();
    stop->setFocus(Qt::TabFocusReason);
    QTest::keyClick(stop, Qt::Key_Space);
    ASSERT_TRUE(shown(view->confirmBox()));
    // Escape is sent to the focused widget, the cancel button, so it has to be handled from there
    // for the box to close.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(shown(view->confirmBox()));
    EXPECT_TRUE(store->state().focusSession.isActive());
    EXPECT_EQ(QApplication::focusWidget(), stop);
}

TEST_F(FocusSessionTest, ARefusedStopShowsTheStoreToastAndClosesTheConfirmation)
{
    // A forced regret session whose regret window runs out while the confirmation is open.
    makeView(runningState(ProtectionLevel::Regret, true, 59));
    // At 59 seconds the stop button is still enabled, so the question can be opened; the tick to
    // 60 then closes the window under it.
    click(view->sessionPanel()->stopButton());
    advance(1);
    // The box is still open with its old offer, so the refusal has to come from the store: the
    // session goes on, the toast tells why, and the box closes although nothing was stopped.
    click(view->confirmBox()->confirmButton());
    EXPECT_TRUE(store->state().focusSession.isActive());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("严格模式 · 请使用提前解锁")));
    EXPECT_FALSE(shown(view->confirmBox()));
}

TEST_F(FocusSessionTest, BreakShowsItsNoticeAndNoControls)
{
    // Regret at 0 seconds would show the badge and the stop button in a running session, so their
    // absence below is due to the break.
    AppState state = runningState(ProtectionLevel::Regret, false, 0);
    FocusSession& s = state.focusSession;
    s.state = FocusState::Break;
    s.phase = FocusPhase::Break;
    s.mode = FocusMode::Pomodoro;
    s.breakSec = 300;
    s.remainingSec = 299;
    s.pomodoroCount = 1;
    s.tampered = true;
    makeView(state);
    EXPECT_EQ(view->ring()->captionLabel()->sourceText(), QStringLiteral("休息中"));
    EXPECT_EQ(view->ring()->timeLabel()->sourceText(), QStringLiteral("00:04:59"));
    // During a break the ring measures the break and not the session: 299 of 300 seconds remain,
    // so 1/300 has passed.
    EXPECT_NEAR(view->ring()->progress(), 1.0 / 300.0, 1e-9);
    EXPECT_TRUE(shown(view->breakPanel()));
    EXPECT_EQ(text(QStringLiteral("breakText")),
              QStringLiteral("休息间隔：00:04:59 后结束。休息期间黑名单放行白名单。"));
    EXPECT_TRUE(shown(view->tamperPanel()));
    EXPECT_EQ(text(QStringLiteral("tamperText")),
              QStringLiteral("检测到系统时间变更 · 本次会话已标记为异常，完成不计入专注统计。"));
    EXPECT_FALSE(shown(view->sessionPanel()->stopButton()));
    EXPECT_FALSE(shown(view->regretBadge()));
    EXPECT_EQ(text(QStringLiteral("pomodoroTally")), QStringLiteral("已完成 1 个番茄"));
    EXPECT_EQ(text(QStringLiteral("sessionTitle")), QStringLiteral("当前会话 · 番茄工作法 · 「学习」"));
}

// A break that begins while the screen shows the session tells its own time from its first second.
TEST_F(FocusSessionTest, ABreakThatBeginsShowsItsNoticeWithItsTime)
{
    AppState state = runningState(ProtectionLevel::None, false, 1499);
    FocusSession& s = state.focusSession;
    // Mode, total and remaining time are set to agree with the 1499 elapsed seconds, so that one
    // tick finishes the pomodoro and starts its break.
    s.mode = FocusMode::Pomodoro;
    s.totalSec = 1500;
    s.remainingSec = 1;
    s.breakSec = 300;
    makeView(state);
    EXPECT_FALSE(shown(view->breakPanel()));
    advance(1);
    ASSERT_EQ(store->state().focusSession.state, FocusState::Break);
    EXPECT_TRUE(shown(view->breakPanel()));
    // The full 300 seconds must stand in the notice at the moment it appears, with no second lost
    // to the tick that began the break; the next tick brings 00:04:59.
    EXPECT_EQ(text(QStringLiteral("breakText")),
              QStringLiteral("休息间隔：00:05:00 后结束。休息期间黑名单放行白名单。"));
    advance(1);
    EXPECT_EQ(text(QStringLiteral("breakText")),
              QStringLiteral("休息间隔：00:04:59 后结束。休息期间黑名单放行白名单。"));
}

TEST_F(FocusSessionTest, RingClampsProgressAndShowsNoNegativeTime)
{
    AppState state = runningState(ProtectionLevel::None, false, 0);
    state.focusSession.elapsedSec = 9000; // more than the total
    state.focusSession.remainingSec = -5;
    makeView(state);
    // Compared exactly, because a clamped value is 1.0 itself and not a quotient near it. The
    // remaining -5 must likewise read as zero.
    EXPECT_EQ(view->ring()->progress(), 1.0);
    EXPECT_EQ(view->ring()->timeLabel()->sourceText(), QStringLiteral("00:00:00"));
}

TEST_F(FocusSessionTest, EveryControlIsNamedForAssistiveTechnology)
{
    // A forced regret session at 10 seconds has its stop, password and penalty buttons all
    // enabled, so the three clicks can open their dialogs and bring those controls into the walk.
    makeView(runningState(ProtectionLevel::Regret, true, 10));
    click(view->sessionPanel()->penaltyButton());
    click(view->sessionPanel()->passwordButton());
    click(view->sessionPanel()->stopButton());
    // Each unnamed control is reported as a failure of its own without ending the test, so one run
    // lists them all.
    for (const test::AccessibleItem& item : test::unnamedInteractive(root.get()))
        ADD_FAILURE() << test::describe(item).toStdString();

    makeView(AppState::seeded());
    // The idle panel shows different controls for each mode, so the walk is repeated after each
    // change, once the view has settled.
    for (FocusMode mode : {FocusMode::Pomodoro, FocusMode::Oneoff, FocusMode::Schedule}) {
        store->setFocusConfig([mode](FocusConfig& c) { c.mode = mode; });
        test::settle(root.get());
        for (const test::AccessibleItem& item : test::unnamedInteractive(root.get()))
            ADD_FAILURE() << int(mode) << ' ' << test::describe(item).toStdString();
    }
}

TEST_F(FocusSessionTest, ModePickerWritesTheMode)
{
    makeView();
    SegmentedControl* picker = view->idlePanel()->modePicker();
    // Fatal on purpose: the indexes below need three segments.
    ASSERT_EQ(picker->segments().size(), 3);
    EXPECT_EQ(picker->segments()[0]->label(), QStringLiteral("番茄"));
    EXPECT_EQ(picker->segments()[1]->label(), QStringLiteral("单次"));
    EXPECT_EQ(picker->segments()[2]->label(), QStringLiteral("定时"));
    click(picker->segments()[1]);
    EXPECT_EQ(store->state().focusConfig.mode, FocusMode::Oneoff);
    // The picker writes to the store, and the panel shown must follow: the one-off settings
    // replace the pomodoro ones.
    EXPECT_TRUE(shown(find(QStringLiteral("oneoffConfig"))));
    EXPECT_FALSE(shown(find(QStringLiteral("pomodoroConfig"))));
}
