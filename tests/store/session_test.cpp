/*
 * Drives focus sessions through start, countdown, break, end, refusal and restore on simulated
 * time. A test starts a session on a store, lets seconds pass with tick() and reads the live
 * session from state(). The fixture collects the store's reports: state changes in changes,
 * finished sessions in ends as pairs of focused seconds and a tamper mark. Manual sessions count
 * ticks, while scheduled ones given an end follow the boot clock, which is why suspends and clock
 * jumps are played through. Protection level, forced focus and the time already run decide
 * together whether a session may be stopped.
 */
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "store_fixture.h"

#include <QFile>

using namespace tolvane;
using test::StoreTest;

namespace {

class SessionTest : public StoreTest {};

// Differs from a default state in this one setting, which a session takes over as its own forced
// flag when it starts.
AppState withForcedFocus(bool forced)
{
    AppState state;
    state.settings.forcedFocus = forced;
    return state;
}

} // namespace

TEST_F(SessionTest, CanStartFollowsTheConfiguredMode)
{
    auto store = makeStore();
    // Only the minutes of the chosen mode count: with 0 pomodoro minutes a one-off of 45 can start
    // and a pomodoro cannot. Schedule mode cannot be started this way even with both lengths set.
    const std::tuple<FocusMode, qint64, qint64, bool> cases[] = {
        {FocusMode::Pomodoro, 25, 45, true}, {FocusMode::Pomodoro, 0, 45, false},  {FocusMode::Oneoff, 0, 45, true},
        {FocusMode::Oneoff, 25, 0, false},   {FocusMode::Schedule, 25, 45, false},
    };
    for (const auto& [mode, pomodoro, oneoff, expected] : cases) {
        // The init-captures make plain copies, because a C++17 lambda cannot capture structured
        // bindings by name.
        store->setFocusConfig([mode = mode, pomodoro = pomodoro, oneoff = oneoff](FocusConfig& c) {
            c.mode = mode;
            c.pomodoroMinutes = pomodoro;
            c.oneoffMinutes = oneoff;
        });
        EXPECT_EQ(store->canStart(), expected);
    }
}

TEST_F(SessionTest, PomodoroRunsFocusThenBreak)
{
    auto store = makeStore();
    ASSERT_TRUE(store->startFocus(1500, FocusMode::Pomodoro, QStringLiteral("学习"), ProtectionLevel::None));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].state, FocusState::Running);
    EXPECT_EQ(changes[0].breakSec, 300);
    // After 1499 of 1500 seconds the focus phase still runs; the next tick ends it and begins the
    // break with its full 300 seconds.
    tick(*store, 1499);
    EXPECT_EQ(store->state().focusSession.remainingSec, 1);
    EXPECT_EQ(store->state().focusSession.elapsedSec, 1499);
    tick(*store);
    const FocusSession& inBreak = store->state().focusSession;
    EXPECT_EQ(inBreak.state, FocusState::Break);
    EXPECT_EQ(inBreak.remainingSec, 300);
    EXPECT_EQ(inBreak.pomodoroCount, 1);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("专注完成 · 进入休息 00:05:00")));
    EXPECT_EQ(store->wallRemainingLabel(), QStringLiteral("休息中 · 00:05:00"));
    ASSERT_EQ(changes.size(), 2u);
    tick(*store, 300);
    EXPECT_FALSE(store->state().focusSession.isActive());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("休息结束 · 本次专注完成")));
    // The completed focus phase is reported, every second of it, not the break's reset counter.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, 1500);
    // One report each for the start, the move into the break and the end.
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_FALSE(store->isTicking());
    EXPECT_EQ(store->state().focusSession.pomodoroCount, 1);
    EXPECT_EQ(store->wallRemainingLabel(), QStringLiteral("当前未在专注"));
}

TEST_F(SessionTest, OneOffEndsAfterItsLastTick)
{
    auto store = makeStore();
    store->startFocus(60, FocusMode::Oneoff, QStringLiteral("阅读"), ProtectionLevel::Regret);
    store->markTampered();
    tick(*store, 59);
    EXPECT_EQ(store->wallRemainingLabel(), QStringLiteral("剩余 00:00:01"));
    tick(*store);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("本次专注完成")));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], (std::pair<double, bool>{60, true}));
    // The idle session keeps its theme and length, with the remaining time put back to 60. The
    // tamper mark is cleared, having gone out with the end report.
    const FocusSession& idle = store->state().focusSession;
    EXPECT_EQ(idle.totalSec, 60);
    EXPECT_EQ(idle.remainingSec, 60);
    EXPECT_EQ(idle.theme, QStringLiteral("阅读"));
    EXPECT_FALSE(idle.tampered);
    tick(*store, 5);
    EXPECT_EQ(ends.size(), 1u); // the timer stopped with the session
}

TEST_F(SessionTest, TerminateRules)
{
    struct Case {
        bool forced;
        ProtectionLevel protection;
        int ticks;
        bool allowed;
        const char* toast;
    };
    // Regret lets a forced session be stopped for a short time after its start: at 30 seconds
    // still, at 60 no longer. Without forced focus it can be stopped even at 100. Strict refuses
    // from the beginning, and forced focus then changes only the message, which points to early
    // unlock.
    const Case cases[] = {
        {true, ProtectionLevel::Regret, 30, true, nullptr},
        {true, ProtectionLevel::Regret, 60, false, "严格模式 · 请使用提前解锁"},
        {false, ProtectionLevel::Strict, 0, false, "严格模式 · 无法手动终止"},
        {true, ProtectionLevel::Strict, 0, false, "严格模式 · 请使用提前解锁"},
        {false, ProtectionLevel::Regret, 100, true, nullptr},
        {false, ProtectionLevel::None, 500, true, nullptr},
    };
    for (const Case& c : cases) {
        // The fixture's list outlives the store of each case, so it is emptied to count this
        // case's ends alone.
        ends.clear();
        auto store = makeStore(withForcedFocus(c.forced));
        store->startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), c.protection);
        tick(*store, c.ticks);
        EXPECT_EQ(store->terminateFocus(), c.allowed) << c.ticks;
        EXPECT_EQ(store->state().focusSession.isActive(), !c.allowed);
        EXPECT_EQ(ends.size(), c.allowed ? 1u : 0u);
        if (c.toast) {
            EXPECT_EQ(store->toast(), std::optional<QString>(QString::fromUtf8(c.toast)));
        }
    }
}

TEST_F(SessionTest, UnlockSessionReleasesTheLock)
{
    auto store = makeStore(withForcedFocus(true));
    store->startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Strict);
    EXPECT_TRUE(store->state().focusSession.locked);
    EXPECT_FALSE(store->terminateFocus());
    // Unlocking leaves the session running, so it must add no state change report. It lowers
    // Strict to Regret and clears both flags, after which the terminateFocus() call refused above
    // succeeds.
    const std::size_t reported = changes.size();
    store->unlockSession();
    const FocusSession& s = store->state().focusSession;
    EXPECT_FALSE(s.forced);
    EXPECT_FALSE(s.locked);
    EXPECT_EQ(s.protection, ProtectionLevel::Regret);
    EXPECT_EQ(changes.size(), reported);
    EXPECT_TRUE(store->terminateFocus());
}

TEST_F(SessionTest, IdleTerminateAndMarkChangeNothing)
{
    auto store = makeStore();
    // With no session there is nothing to refuse, so terminating returns true; none of these three
    // calls may alter the session, report a change or show a toast.
    EXPECT_TRUE(store->terminateFocus());
    store->markTampered();
    store->skipBreak();
    EXPECT_TRUE(store->state().focusSession == FocusSession());
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(store->toast().has_value());
}

TEST_F(SessionTest, SecondStartEndsAndReportsTheFirst)
{
    auto store = makeStore();
    store->startFocus(1500, FocusMode::Pomodoro, QStringLiteral("学习"), ProtectionLevel::None);
    tick(*store, 10);
    // This start ends the running session first, reported with its 10 seconds. One tick then takes
    // 600 to 599 and not 598, so the old countdown does not run on beside the new one.
    store->startFocus(600, FocusMode::Oneoff, QStringLiteral("工作"), ProtectionLevel::None);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, 10);
    EXPECT_EQ(store->state().focusSession.totalSec, 600);
    EXPECT_TRUE(store->isTicking());
    tick(*store);
    EXPECT_EQ(store->state().focusSession.remainingSec, 599);
}

TEST_F(SessionTest, StartIsRefusedWhileAHardLockedSessionRuns)
{
    auto store = makeStore();
    store->startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Strict);
    FocusSchedule schedule;
    schedule.id = QStringLiteral("s1");
    // Both ways of starting must be turned away, since a start ends the session before it and
    // would undo the strict lock.
    EXPECT_FALSE(store->startFocus(60, FocusMode::Oneoff, QStringLiteral("x"), ProtectionLevel::None));
    EXPECT_FALSE(store->startScheduledSession(schedule, 30));
    EXPECT_EQ(store->state().focusSession.totalSec, 1500);
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("严格模式 · 无法手动终止")));
}

TEST_F(SessionTest, ScheduledSession)
{
    AppState state = withForcedFocus(true);
    state.focusConfig.pomodoroBreakMinutes = 10;
    auto store = makeStore(state);
    FocusSchedule schedule{QStringLiteral("s9"),    {1},  540, 600, QStringLiteral("晨读"),
                           ProtectionLevel::Regret, true, {}};
    // The second argument is a length in minutes here, 60 giving 3600 seconds; other tests pass an
    // end time instead. The break stays at 300 seconds although the pomodoro setting says 10
    // minutes.
    store->startScheduledSession(schedule, 60);
    const FocusSession& s = store->state().focusSession;
    EXPECT_EQ(s.mode, FocusMode::Schedule);
    EXPECT_EQ(s.source, FocusSource::Schedule);
    EXPECT_EQ(s.scheduleId, std::optional<QString>(QStringLiteral("s9")));
    EXPECT_EQ(s.theme, QStringLiteral("晨读"));
    EXPECT_EQ(s.totalSec, 3600);
    EXPECT_EQ(s.breakSec, 300);
    EXPECT_TRUE(s.forced);
    EXPECT_TRUE(s.locked);
}

// A scheduled session ends on the boot clock: a suspend counts, the ticks it missed do not; the wall
// clock set ahead or back neither shortens nor lengthens it and marks it tampered. An end moved to now
// ends it at once, reported like any end.
TEST_F(SessionTest, AScheduledSessionEndsOnTheBootClock)
{
    auto store = makeStore();
    const FocusSchedule schedule{QStringLiteral("s1"),  {1},  540, 600, QStringLiteral("晨读"),
                                 ProtectionLevel::None, true, {}};
    const QDateTime start = timers.now();
    ASSERT_TRUE(store->startScheduledSession(schedule, start.addSecs(3600)));
    EXPECT_EQ(store->sessionEnd(), std::optional<QDateTime>(start.addSecs(3600)));
    tick(*store, 10);
    EXPECT_EQ(store->state().focusSession.remainingSec, 3590);
    // The suspend moves the boot clock by 1200 seconds, so 3590 - 1200 - 1 leaves 2389. The total
    // becomes time focused plus time left, 12 + 2389 = 2401, which keeps the sleep from counting
    // as focus.
    timers.suspend(std::chrono::minutes(20));
    tick(*store);
    // A reference and not a copy: the checks after later ticks and moves read the live session
    // through it.
    const FocusSession& s = store->state().focusSession;
    EXPECT_EQ(s.remainingSec, 2389);
    EXPECT_EQ(s.elapsedSec, 12);
    EXPECT_EQ(s.totalSec, 2401);
    EXPECT_FALSE(s.tampered);

    // A jump moves the wall clock and not the boot clock, so the next tick still takes one second,
    // from 2389 to 2388.
    timers.jump(std::chrono::hours(2));
    tick(*store);
    EXPECT_EQ(s.remainingSec, 2388);
    EXPECT_TRUE(s.tampered);
    timers.jump(-std::chrono::hours(3));
    tick(*store);
    EXPECT_EQ(s.remainingSec, 2387);

    // Restored, it keeps at most what it had left: by the boot clock when that is known, else the wall clock.
    store->resumeSessionUntil(timers.now().addSecs(5000));
    // An end 5000 seconds away would lengthen the session, so the 2387 seconds it had left stand.
    EXPECT_EQ(s.remainingSec, 2387);
    store->resumeSessionUntil(timers.now().addSecs(2000));
    EXPECT_EQ(s.remainingSec, 2000);
    // Both ends are given and the one on the boot clock decides: 1500 seconds, not 1900.
    store->resumeSessionUntil(timers.now().addSecs(1900), timers.monotonic()() + 1500);
    EXPECT_EQ(s.remainingSec, 1500);
    // A moved end may lengthen it, by what it moved on the boot clock, whatever the wall clock reads.
    store->moveSessionEnd(std::chrono::seconds(1500));
    EXPECT_EQ(s.remainingSec, 3000);
    store->moveSessionEnd(std::chrono::seconds(-2900));
    EXPECT_EQ(s.remainingSec, 100);
    EXPECT_TRUE(ends.empty());
    // This takes away the last 100 seconds, so the session ends inside the call, without waiting
    // for a tick.
    store->moveSessionEnd(std::chrono::seconds(-100));
    EXPECT_FALSE(store->state().focusSession.isActive());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("本次专注完成")));
    ASSERT_EQ(ends.size(), 1u);
    // The 12 seconds counted up to the suspend check and one tick after each of the two jumps make
    // 14; moving the end adds none.
    EXPECT_EQ(ends[0], (std::pair<double, bool>{14, true}));
    EXPECT_FALSE(store->sessionEnd());
    EXPECT_FALSE(store->sessionBootEnd());
    EXPECT_FALSE(store->isTicking());

    // A manual session counts its ticks down and has no end on the clock.
    store->startFocus(600, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
    EXPECT_FALSE(store->sessionEnd());
    timers.jump(std::chrono::hours(1));
    tick(*store);
    EXPECT_EQ(store->state().focusSession.remainingSec, 599);
}

// The clock change marks a session only while the tamper policy watches for clock changes, and only a
// change beyond the time guard's tolerance.
TEST_F(SessionTest, AClockChangeMarksTheSessionAsThePolicySays)
{
    // A jump of exactly 2000 ms is tolerated and one of 2100 ms is not, forwards or backwards.
    // With the policy off, even seven hours leave no mark.
    const std::tuple<bool, std::chrono::milliseconds, bool> cases[] = {
        {true, std::chrono::milliseconds(2000), false},
        {true, std::chrono::milliseconds(2100), true},
        {true, -std::chrono::milliseconds(2100), true},
        {false, std::chrono::hours(7), false},
    };
    for (const auto& [detect, jump, marked] : cases) {
        AppState state;
        state.settings.tamperPolicy.detectClockChanges = detect;
        auto store = makeStore(state);
        ASSERT_TRUE(store->startScheduledSession(FocusSchedule{}, timers.now().addSecs(600)));
        tick(*store, 3);
        timers.jump(jump);
        tick(*store);
        EXPECT_EQ(store->state().focusSession.tampered, marked) << detect << ' ' << jump.count();
        // Marked or not, four ticks take 600 to 596: the jump has no say in the countdown.
        EXPECT_EQ(store->state().focusSession.remainingSec, 596);
    }
}

// A schedule is in effect while its session runs, or while its window holds and the occurrence has not had
// its session yet; never another user's.
TEST_F(SessionTest, AScheduleIsInEffectWhileItsSessionRunsOrWillStart)
{
    auto store = makeStore(); // Monday 10:00 in Berlin
    const QTimeZone berlin("Europe/Berlin");
    const FocusSchedule now{QStringLiteral("now"), {1},  540, 660, QStringLiteral("晨读"),
                            ProtectionLevel::None, true, {}};
    FocusSchedule bob = now;
    bob.id = QStringLiteral("bob");
    bob.user = QStringLiteral("bob");
    FocusSchedule later = now;
    later.id = QStringLiteral("later");
    later.startMin = 900;
    later.endMin = 960;
    QStringList used;
    // The store asks this hook whether an occurrence has had its session. It holds the list by
    // reference, so assigning to used below changes the answer at once.
    store->occurrenceUsed = [&](const FocusSchedule& schedule, const QDateTime&) { return used.contains(schedule.id); };
    const auto inEffect = [&](const FocusSchedule& schedule) {
        return store->scheduleInEffect(schedule, timers.now(), berlin);
    };
    EXPECT_TRUE(inEffect(now));
    EXPECT_FALSE(inEffect(bob));
    EXPECT_FALSE(inEffect(later));
    used = {now.id, later.id};
    EXPECT_FALSE(inEffect(now));
    // This rule is outside its window and listed as used, so its running session alone puts it in
    // effect.
    ASSERT_TRUE(store->startScheduledSession(later, timers.now().addSecs(600)));
    EXPECT_TRUE(inEffect(later));
    EXPECT_FALSE(inEffect(now));
}

TEST_F(SessionTest, StopAllowedFollowsTheProtection)
{
    struct Case {
        ProtectionLevel protection;
        bool forced;
        int ticks;
        bool allowed;
    };
    // Forced focus matters even at the lowest level: None is refused at once with it and allowed
    // without it, while Regret stays open at 30 seconds and is closed at 60.
    const Case cases[] = {
        {ProtectionLevel::None, false, 0, true},    {ProtectionLevel::None, true, 0, false},
        {ProtectionLevel::Regret, false, 90, true}, {ProtectionLevel::Regret, true, 30, true},
        {ProtectionLevel::Regret, true, 60, false}, {ProtectionLevel::Strict, false, 0, false},
    };
    for (const Case& c : cases) {
        auto store = makeStore(withForcedFocus(c.forced));
        // With no session running a stop is allowed, forced focus or not.
        EXPECT_TRUE(store->stopAllowed());
        store->startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), c.protection);
        tick(*store, c.ticks);
        EXPECT_EQ(store->stopAllowed(), c.allowed) << int(c.protection) << c.forced << c.ticks;
        // This comes after stopAllowed() because a granted stop ends the session. The two must
        // give the same answer for the same moment.
        EXPECT_EQ(store->terminateFocus(), c.allowed);
    }
}

TEST_F(SessionTest, SkipBreakEndsTheBreak)
{
    auto store = makeStore();
    // Two seconds of focus are enough to reach the break. Skipping it ends the whole session,
    // which is reported with those 2 seconds.
    store->startFocus(2, FocusMode::Pomodoro, QStringLiteral("学习"), ProtectionLevel::None);
    tick(*store, 2);
    ASSERT_EQ(store->state().focusSession.state, FocusState::Break);
    store->skipBreak();
    EXPECT_FALSE(store->state().focusSession.isActive());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已跳过休息")));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, 2);
}

TEST_F(SessionTest, RestoredSessionResumesItsCountdown)
{
    AppState saved;
    // A state saved in mid-session, with 900 of 1500 seconds done and 600 left. A store built from
    // it ticks without a new start, and the end report joins both parts, 900 + 600.
    saved.focusSession.state = FocusState::Running;
    saved.focusSession.mode = FocusMode::Oneoff;
    saved.focusSession.totalSec = 1500;
    saved.focusSession.remainingSec = 600;
    saved.focusSession.elapsedSec = 900;
    auto store = makeStore(saved);
    EXPECT_TRUE(store->isTicking());
    tick(*store, 599);
    EXPECT_TRUE(store->state().focusSession.isActive());
    tick(*store);
    EXPECT_FALSE(store->state().focusSession.isActive());
    EXPECT_EQ(ends.at(0).first, 1500);
}

TEST_F(SessionTest, ZeroSecondsEndsOnTheFirstTick)
{
    auto store = makeStore();
    store->startFocus(0, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
    // This tick ends the session but is not counted as focus, so the report says 0 and not 1.
    tick(*store);
    EXPECT_FALSE(store->state().focusSession.isActive());
    ASSERT_EQ(ends.size(), 1u);
    // Nothing was left to count.
    EXPECT_EQ(ends[0].first, 0);
}
