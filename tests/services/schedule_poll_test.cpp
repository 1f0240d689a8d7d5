#include "model/state_file.h"
#include "platform/app_paths.h"
#include "schedule_fixture.h"
#include "stats/stats_log.h"
#include "store/state_store.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace tolvane;
using namespace std::chrono_literals;

using test::berlin;
using test::everyDay;
using test::local;
using test::schedule;
using SchedulePollTest = test::ScheduleFixture;

// A schedule starts one session per occurrence of its window, lasting to the occurrence's end; a session
// stopped early or run out is not started again in that occurrence, and the next occurrence starts again.
TEST_F(SchedulePollTest, OneSessionPerOccurrence)
{
    struct Case {
        const char* name;
        FocusSchedule rule;
        QDateTime start;
        QDateTime firstEnd;
        bool stop;
        std::optional<QDateTime> jump; // none: the next occurrence follows at once
        QDateTime secondEnd;
        std::optional<QDateTime> pollAfterStop = std::nullopt;
    };
    const Case cases[] = {
        {"overnight, run out", schedule("n", everyDay, 1320, 360), local(3, 8, 5, 58), local(3, 8, 6, 0), false,
         local(3, 8, 22, 0), local(3, 9, 6, 0)},
        {"overnight, stopped, polled after midnight", schedule("n", everyDay, 1320, 360), local(3, 7, 23, 59),
         local(3, 8, 6, 0), true, local(3, 8, 22, 0), local(3, 9, 6, 0), local(3, 8, 0, 30)},
        {"ending at midnight, run out", schedule("m", everyDay, 1320, 0), local(3, 7, 23, 58), local(3, 8, 0, 0), false,
         local(3, 8, 22, 0), local(3, 9, 0, 0)},
        {"all day on Saturday and Sunday", schedule("w", {0, 6}, 0, 0), local(3, 7, 23, 58), local(3, 8, 0, 0), false,
         std::nullopt, local(3, 9, 0, 0)},
        {"all day every day, stopped", schedule("a", everyDay, 0, 0), local(3, 4, 10, 0), local(3, 5, 0, 0), true,
         local(3, 5, 0, 1), local(3, 6, 0, 0)},
        {"late start in an afternoon window", schedule("p", {1, 2, 3, 4, 5}, 900, 1020), local(3, 4, 16, 50),
         local(3, 4, 17, 0), true, local(3, 5, 15, 0), local(3, 5, 17, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.focusSchedules = {c.rule};
        ASSERT_NO_FATAL_FAILURE(startAt(c.start, state));
        poll();
        ASSERT_TRUE(session().isActive());
        EXPECT_EQ(session().source, FocusSource::Schedule);
        EXPECT_EQ(session().totalSec, secondsUntil(c.firstEnd));
        EXPECT_EQ(store().toast(),
                  std::optional<QString>(QStringLiteral("定时专注「") + c.rule.label + QStringLiteral("」已自动开始")));
        if (c.stop) {
            ASSERT_TRUE(store().terminateFocus());
            if (c.pollAfterStop)
                jumpTo(*c.pollAfterStop);
            poll();
            poll();
            EXPECT_FALSE(session().isActive());
        } else {
            advance(std::chrono::seconds(session().totalSec) + 1s);
            if (c.jump) {
                EXPECT_FALSE(session().isActive());
            }
        }
        if (c.jump) {
            jumpTo(*c.jump);
            poll();
        }
        ASSERT_TRUE(session().isActive());
        EXPECT_EQ(session().source, FocusSource::Schedule);
        // Started at the first poll of the new occurrence, so it ends with it.
        EXPECT_LE(session().totalSec, secondsUntil(c.secondEnd) + 3);
        EXPECT_GE(session().totalSec, secondsUntil(c.secondEnd));
        TearDown();
    }
}

// A scheduled session restored after a relaunch holds its occurrence; so does one stopped before a
// relaunch. Neither is started again in the same occurrence, which is not shown as in effect then.
TEST_F(SchedulePollTest, RestoredAndRelaunchedSessionsHoldTheirOccurrence)
{
    const FocusSchedule rule = schedule("p", {1, 2, 3, 4, 5}, 900, 1020);
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "restored running" : "stopped, then relaunched");
        AppState state;
        state.focusSchedules = {rule};
        ASSERT_NO_FATAL_FAILURE(startAt(local(3, 4, 15, 30), state));
        poll();
        ASSERT_TRUE(session().isActive());
        if (!running) {
            ASSERT_TRUE(store().terminateFocus());
        }
        relaunchAt(local(3, 4, 15, 40));
        if (running) {
            ASSERT_TRUE(session().isActive());
            EXPECT_EQ(session().remainingSec, secondsUntil(local(3, 4, 17, 0)));
            ASSERT_TRUE(store().terminateFocus());
        }
        poll();
        poll();
        EXPECT_FALSE(session().isActive());
        // Nor is the schedule shown as in effect: its occurrence had its session.
        EXPECT_FALSE(store().scheduleInEffect(rule, world->timers.now(), world->zone));
        TearDown();
    }
}

// The files of an older version: a session in the state file but not in the occurrence file, which
// held one date per schedule. The session counts down what it had left; the date still counts as taken.
TEST_F(SchedulePollTest, ReadsTheOlderOccurrenceFile)
{
    const FocusSchedule rule = schedule("p", {1, 2, 3, 4, 5}, 900, 1020);
    AppState state;
    state.focusSchedules = {rule};
    state.focusSession.state = FocusState::Running;
    state.focusSession.mode = FocusMode::Schedule;
    state.focusSession.source = FocusSource::Schedule;
    state.focusSession.scheduleId = rule.id;
    state.focusSession.protection = ProtectionLevel::None;
    state.focusSession.totalSec = 7200;
    state.focusSession.remainingSec = 5;
    ASSERT_NO_FATAL_FAILURE(startAt(local(3, 4, 15, 30), state, [] {
        QFile file(AppPaths::supportDirectory() + QStringLiteral("/schedule-occurrences.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"occurrences": {"p": "2026-03-04"}})");
    }));
    ASSERT_TRUE(session().isActive());
    advance(9s);
    EXPECT_FALSE(session().isActive());
    poll();
    EXPECT_FALSE(session().isActive());
    // The next day is another occurrence; what is written then is read back after a relaunch.
    jumpTo(local(3, 5, 15, 30));
    poll();
    ASSERT_NO_FATAL_FAILURE(expectStartedFor(local(3, 5, 17, 0)));
    ASSERT_TRUE(store().terminateFocus());
    relaunchAt(local(3, 5, 15, 31));
    poll();
    EXPECT_FALSE(session().isActive());
    jumpTo(local(3, 4, 15, 40));
    poll();
    EXPECT_FALSE(session().isActive());
}

// A running session holds only the occurrence it started in: running past midnight, a relaunch a day
// later or the clock moved into the next day's window leave the next occurrence to start.
TEST_F(SchedulePollTest, ARunningSessionLeavesTheNextOccurrence)
{
    struct Case {
        const char* name;
        FocusSchedule rule;
        QDateTime start;
        std::optional<qint64> manualSeconds; // a manual session runs first, none: the poll starts at once
        std::function<void()> then;
        QDateTime nextEnd;
    };
    const Case cases[] = {
        {"all day, started seconds before midnight", schedule("a", everyDay, 0, 0), local(3, 3, 23, 59).addSecs(47),
         std::nullopt, [&] { advance(61s); }, local(3, 5, 0, 0)},
        {"all day, after a manual session that ends at 23:59:30", schedule("a", everyDay, 0, 0),
         local(3, 3, 23, 58).addSecs(30), 60, [&] { advance(130s); }, local(3, 5, 0, 0)},
        {"relaunched the next day with the last seconds saved", schedule("p", everyDay, 540, 1020), local(3, 3, 16, 50),
         std::nullopt,
         [&] {
             advance(577s);
             ASSERT_EQ(session().remainingSec, 20);
             relaunchAt(local(3, 4, 10, 0));
             EXPECT_FALSE(session().isActive());
             advance(30s);
         },
         local(3, 4, 17, 0)},
        {"the clock moved into the next day's window", schedule("p", everyDay, 540, 1020), local(3, 3, 12, 0),
         std::nullopt,
         [&] {
             // The session goes on to its own end on the boot clock, and the next day's starts after it.
             jumpTo(local(3, 4, 10, 0));
             advance(30s);
             ASSERT_TRUE(session().isActive());
             EXPECT_TRUE(session().tampered);
             advance(std::chrono::seconds(session().remainingSec) + 4s);
         },
         local(3, 4, 17, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.focusSchedules = {c.rule};
        if (c.manualSeconds) {
            state.focusSession.state = FocusState::Running;
            state.focusSession.mode = FocusMode::Oneoff;
            state.focusSession.protection = ProtectionLevel::None;
            state.focusSession.totalSec = state.focusSession.remainingSec = *c.manualSeconds;
        }
        ASSERT_NO_FATAL_FAILURE(startAt(c.start, state));
        if (!c.manualSeconds) {
            poll();
            ASSERT_TRUE(session().isActive());
            ASSERT_EQ(session().source, FocusSource::Schedule);
        }
        ASSERT_NO_FATAL_FAILURE(c.then());
        ASSERT_NO_FATAL_FAILURE(expectStartedFor(c.nextEnd, 30));
        TearDown();
    }
}

// Occurrences are told apart by their start: an edit that moves it starts the new window the same day;
// one that leaves the start as it was, the end moved included, starts nothing new.
TEST_F(SchedulePollTest, AnEditedWindowIsAnotherOccurrence)
{
    struct Case {
        const char* name;
        bool stopped; // else it runs to the end of its window
        FocusSchedule edited;
        QDateTime editAt;
        std::optional<QDateTime> nextEnd; // none: nothing starts
        std::optional<QDateTime> pollAt = std::nullopt;
    };
    const std::vector<qint64> weekdays{1, 2, 3, 4, 5};
    FocusSchedule renamed = schedule("m", weekdays, 540, 545);
    renamed.label = QStringLiteral("晨读");
    const Case cases[] = {
        {"moved to the afternoon", false, schedule("m", weekdays, 840, 900), local(3, 4, 9, 30), local(3, 4, 15, 0),
         local(3, 4, 14, 0)},
        {"its end moved past now", false, schedule("m", weekdays, 540, 600), local(3, 4, 9, 30), std::nullopt},
        {"its end moved after a stop", true, schedule("m", weekdays, 540, 600), local(3, 4, 9, 3), std::nullopt},
        {"its start moved after a stop", true, schedule("m", weekdays, 542, 560), local(3, 4, 9, 3),
         local(3, 4, 9, 20)},
        {"renamed after a stop", true, renamed, local(3, 4, 9, 3), std::nullopt},
        {"a day added after a stop", true, schedule("m", everyDay, 540, 545), local(3, 4, 9, 3), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.focusSchedules = {schedule("m", weekdays, 540, 545)};
        ASSERT_NO_FATAL_FAILURE(startAt(local(3, 4, 9, 0), state));
        poll();
        ASSERT_TRUE(session().isActive());
        if (c.stopped) {
            ASSERT_TRUE(store().terminateFocus());
        } else {
            advance(std::chrono::seconds(session().totalSec) + 1s);
        }
        ASSERT_FALSE(session().isActive());
        jumpTo(c.editAt);
        edit(c.edited);
        if (c.pollAt)
            jumpTo(*c.pollAt);
        poll();
        if (c.nextEnd) {
            ASSERT_NO_FATAL_FAILURE(expectStartedFor(*c.nextEnd));
        } else {
            poll();
            EXPECT_FALSE(session().isActive());
        }
        TearDown();
    }
}

// With the clock set back and forward again, every occurrence met before is still known.
TEST_F(SchedulePollTest, OccurrencesReachedAgainAreRemembered)
{
    AppState state;
    state.focusSchedules = {schedule("p", everyDay, 540, 1020)};
    ASSERT_NO_FATAL_FAILURE(startAt(local(3, 4, 10, 0), state));
    const auto startAndStop = [&](const QDateTime& at) {
        jumpTo(at);
        poll();
        ASSERT_TRUE(session().isActive()) << at.toString().toStdString();
        ASSERT_TRUE(store().terminateFocus());
    };
    const auto staysIdle = [&](const QDateTime& at) {
        jumpTo(at);
        poll();
        poll();
        EXPECT_FALSE(session().isActive()) << at.toString().toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(startAndStop(local(3, 4, 10, 0)));
    ASSERT_NO_FATAL_FAILURE(startAndStop(local(3, 3, 10, 0))); // a day back: another occurrence
    staysIdle(local(3, 4, 10, 5));
    staysIdle(local(3, 3, 10, 5));
    ASSERT_NO_FATAL_FAILURE(startAndStop(local(3, 11, 10, 0)));
    staysIdle(local(3, 4, 10, 10)); // a week back
    staysIdle(local(3, 11, 10, 10));
    ASSERT_NO_FATAL_FAILURE(startAndStop(local(3, 20, 10, 0))); // more than the days kept ahead, and back
    staysIdle(local(3, 4, 10, 15));
    staysIdle(local(3, 11, 10, 15));
}

// Relaunched in another time zone, the running session keeps its end instant; the new zone's windows
// are other occurrences and start as usual after it.
TEST_F(SchedulePollTest, ATimeZoneChangeKeepsTheRunningSessionsEnd)
{
    AppState state;
    state.focusSchedules = {schedule("w", {1, 2, 3, 4, 5}, 540, 1020)};
    ASSERT_NO_FATAL_FAILURE(startAt(local(3, 4, 10, 0), state));
    poll();
    ASSERT_NO_FATAL_FAILURE(expectStartedFor(local(3, 4, 17, 0)));
    const QTimeZone newYork("America/New_York");
    world->zone = newYork;
    relaunchAt(world->timers.now());
    ASSERT_TRUE(session().isActive());
    EXPECT_EQ(session().remainingSec, secondsUntil(local(3, 4, 17, 0)));
    advance(std::chrono::seconds(session().remainingSec) + 4s);
    ASSERT_NO_FATAL_FAILURE(expectStartedFor(QDateTime(QDate(2026, 3, 4), QTime(17, 0), newYork), 5));
}

// The held session outlives a state file that lost it (the application ended between the two writes):
// it goes on to its end, and once stopped stays stopped. A file's session never runs past a minute after
// its occurrence, whatever start and end it names.
TEST_F(SchedulePollTest, TheOccurrenceFilesSessionIsRestored)
{
    const FocusSchedule rule = schedule("p", {1, 2, 3, 4, 5}, 540, 1020);
    AppState state;
    state.focusSchedules = {rule};
    ASSERT_NO_FATAL_FAILURE(startAt(local(3, 4, 10, 0), state));
    poll();
    ASSERT_TRUE(session().isActive());
    environment.reset();
    StateFile::write(AppPaths::stateFile(), state);
    world->timers.suspend(60s);
    launch();
    ASSERT_TRUE(session().isActive());
    EXPECT_EQ(session().scheduleId, std::optional<QString>(rule.id));
    EXPECT_EQ(session().remainingSec, secondsUntil(local(3, 4, 17, 0)));
    ASSERT_TRUE(store().terminateFocus());
    relaunchAt(local(3, 4, 10, 5));
    poll();
    EXPECT_FALSE(session().isActive());

    for (const bool inStateFile : {true, false}) {
        SCOPED_TRACE(inStateFile ? "in the state file too" : "only in the occurrence file");
        AppState saved = state;
        if (inStateFile) {
            saved.focusSession.state = FocusState::Running;
            saved.focusSession.mode = FocusMode::Schedule;
            saved.focusSession.source = FocusSource::Schedule;
            saved.focusSession.scheduleId = rule.id;
            saved.focusSession.protection = ProtectionLevel::None;
            saved.focusSession.totalSec = saved.focusSession.remainingSec = 4'000'000'000;
        }
        ASSERT_NO_FATAL_FAILURE(startAt(local(3, 4, 10, 0), saved, [] {
            QFile file(AppPaths::supportDirectory() + QStringLiteral("/schedule-occurrences.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(R"({"claimed": [{"schedule": "p", "start": "2026-03-04T08:00:00.000Z"}],
                "session": {"schedule": "p", "start": "2026-03-04T08:00:00.000Z",
                            "occurrenceEnd": "2026-03-04T16:00:00.000Z", "startedAt": "2099-01-01T00:00:00.000Z",
                            "end": "2099-01-01T08:00:00.000Z"}})");
        }));
        ASSERT_TRUE(session().isActive());
        EXPECT_EQ(session().remainingSec, secondsUntil(local(3, 4, 17, 1)));
        TearDown();
    }
}

// A scheduled session ends with its occurrence, counted on the boot clock: after a suspend or a relaunch
// past it, it ends at once. The clock set ahead or back moves nothing and marks the session tampered, and
// a strict one still cannot be stopped. After a reboot only the wall clock can tell what is left.
TEST_F(SchedulePollTest, AScheduledSessionEndsWithItsOccurrenceOnTheBootClock)
{
    enum class Then { Suspended, ClockSet, Relaunched, Rebooted };
    struct Case {
        const char* name;
        FocusSchedule rule;
        QDateTime start;
        std::chrono::seconds runs;
        Then then;
        QDateTime resumeAt;
        std::optional<QDateTime> end; // none: it ended at once
        bool countsDown = false;      // what it has left is its countdown, not the clock's
        bool tampered = false;
    };
    FocusSchedule strict = schedule("s", everyDay, 540, 1020);
    strict.protection = ProtectionLevel::Strict;
    const Case cases[] = {
        {"a night's suspend", schedule("n", everyDay, 1320, 360), local(3, 3, 22, 0), 60s, Then::Suspended,
         local(3, 4, 6, 30), std::nullopt},
        {"closed for 1 h 40", schedule("e", everyDay, 1200, 1320), local(3, 3, 20, 0), 60s, Then::Relaunched,
         local(3, 3, 22, 0), std::nullopt},
        {"closed for 10 min", schedule("e", everyDay, 1200, 1230), local(3, 3, 20, 0), 300s, Then::Relaunched,
         local(3, 3, 20, 20), local(3, 3, 20, 30)},
        {"strict, the clock set 7 h ahead", strict, local(3, 3, 10, 0), 60s, Then::ClockSet, local(3, 3, 17, 1),
         std::nullopt, true, true},
        {"the clock set 10 min back", schedule("p", everyDay, 540, 630), local(3, 3, 10, 25), 60s, Then::ClockSet,
         local(3, 3, 10, 15), std::nullopt, true, true},
        {"relaunched with the clock a day back", schedule("e", everyDay, 1200, 1230), local(3, 3, 20, 0), 300s,
         Then::Relaunched, local(3, 2, 20, 10), std::nullopt, true},
        {"rebooted for 10 min", schedule("e", everyDay, 1200, 1230), local(3, 3, 20, 0), 300s, Then::Rebooted,
         local(3, 3, 20, 15), local(3, 3, 20, 30)},
        {"rebooted past the end", schedule("e", everyDay, 1200, 1230), local(3, 3, 20, 0), 300s, Then::Rebooted,
         local(3, 3, 20, 31), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.focusSchedules = {c.rule};
        ASSERT_NO_FATAL_FAILURE(startAt(c.start, state));
        poll();
        ASSERT_TRUE(session().isActive());
        advance(c.runs);
        const qint64 left = session().remainingSec;
        switch (c.then) {
        case Then::Suspended:
            world->timers.suspend(std::chrono::seconds(secondsUntil(c.resumeAt)));
            advance(1s);
            break;
        case Then::ClockSet:
            jumpTo(c.resumeAt);
            advance(1s);
            break;
        case Then::Relaunched:
            relaunchAt(c.resumeAt);
            break;
        case Then::Rebooted:
            rebootAndRelaunch(std::chrono::seconds(secondsUntil(c.resumeAt)));
            break;
        }
        if (c.end || c.countsDown) {
            ASSERT_TRUE(session().isActive());
            const qint64 counted = c.then == Then::Relaunched ? left : left - 1;
            EXPECT_EQ(session().remainingSec, c.countsDown ? counted : secondsUntil(*c.end));
            EXPECT_EQ(session().totalSec, session().elapsedSec + session().remainingSec);
            EXPECT_EQ(session().tampered, c.tampered);
            if (c.rule.protection == ProtectionLevel::Strict) {
                EXPECT_FALSE(store().terminateFocus());
            }
            advance(std::chrono::seconds(session().remainingSec - 1));
            ASSERT_TRUE(session().isActive());
            advance(1s);
            EXPECT_FALSE(session().isActive());
        } else {
            EXPECT_FALSE(session().isActive());
            EXPECT_EQ(store().toast(), std::optional<QString>(QStringLiteral("本次专注完成")));
        }
        // Its end is recorded and the statistics file written, as for any end.
        QCoreApplication::processEvents();
        const std::vector<StatEventRecord> recorded =
            StatsLog::load(AppPaths::statsFile()).recent(StatEvent::SessionEnd, 100);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].reason, c.tampered ? std::optional<QString>(QStringLiteral("tampered")) : std::nullopt);
        TearDown();
    }

    AppState state;
    ASSERT_NO_FATAL_FAILURE(startAt(local(3, 3, 10, 0), state));
    ASSERT_TRUE(store().startFocus(600, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None));
    jumpTo(local(3, 3, 11, 0));
    advance(1s);
    EXPECT_EQ(session().remainingSec, 599);
}

// Editing the schedule of the running session moves the session's end to the window as it now is, ending
// it at once where the window no longer holds it. A session its protection keeps from being stopped is
// not shortened until it may be stopped.
TEST_F(SchedulePollTest, EditingTheRunningSchedulesWindowMovesItsEnd)
{
    struct Case {
        const char* name;
        ProtectionLevel protection;
        FocusSchedule edited;
        std::optional<QDateTime> end;                 // none: it ends at once
        std::optional<QDateTime> endAfterUnlock = {}; // for a locked session, once unlocked
    };
    const std::vector<qint64> weekdays{1, 2, 3, 4, 5};
    FocusSchedule renamed = schedule("p", weekdays, 540, 1020);
    renamed.label = QStringLiteral("工作");
    const Case cases[] = {
        {"shortened", ProtectionLevel::None, schedule("p", weekdays, 540, 720), local(3, 4, 12, 0)},
        {"lengthened", ProtectionLevel::None, schedule("p", weekdays, 540, 1080), local(3, 4, 18, 0)},
        {"made overnight", ProtectionLevel::None, schedule("p", weekdays, 540, 120), local(3, 5, 2, 0)},
        {"renamed", ProtectionLevel::None, renamed, local(3, 4, 17, 0)},
        {"moved to the afternoon", ProtectionLevel::None, schedule("p", weekdays, 840, 900), std::nullopt},
        {"today taken out", ProtectionLevel::None, schedule("p", {1, 2, 4, 5}, 540, 1020), std::nullopt},
        {"strict, shortened", ProtectionLevel::Strict, schedule("p", weekdays, 540, 720), local(3, 4, 17, 0),
         local(3, 4, 12, 0)},
        {"strict, lengthened", ProtectionLevel::Strict, schedule("p", weekdays, 540, 1080), local(3, 4, 18, 0)},
        {"strict, moved to the afternoon", ProtectionLevel::Strict, schedule("p", weekdays, 840, 900),
         local(3, 4, 17, 0), local(3, 4, 10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusSchedule rule = schedule("p", weekdays, 540, 1020);
        rule.protection = c.protection;
        AppState state;
        state.focusSchedules = {rule};
        ASSERT_NO_FATAL_FAILURE(startAt(local(3, 4, 10, 0), state));
        poll();
        ASSERT_TRUE(session().isActive());
        FocusSchedule edited = c.edited;
        edited.protection = c.protection;
        edit(edited);
        if (!c.end) {
            EXPECT_FALSE(session().isActive());
            EXPECT_EQ(endsRecorded(), 1u);
            TearDown();
            continue;
        }
        ASSERT_TRUE(session().isActive());
        EXPECT_EQ(session().remainingSec, secondsUntil(*c.end));
        if (c.endAfterUnlock) {
            store().unlockSession();
            QCoreApplication::processEvents();
            if (*c.endAfterUnlock <= world->timers.now()) {
                EXPECT_FALSE(session().isActive());
                TearDown();
                continue;
            }
            EXPECT_EQ(session().remainingSec, secondsUntil(*c.endAfterUnlock));
        }
        // The moved end holds across a relaunch, and the occurrence is still taken after a stop.
        relaunchAt(world->timers.now().addSecs(60));
        ASSERT_TRUE(session().isActive());
        EXPECT_EQ(session().remainingSec, secondsUntil(c.endAfterUnlock.value_or(*c.end)));
        if (store().stopAllowed()) {
            ASSERT_TRUE(store().terminateFocus());
            poll();
            poll();
            EXPECT_FALSE(session().isActive());
        }
        TearDown();
    }
}

// The next start the focus screen announces is where the poll starts: a window the clock skips in
// spring never starts, and the hour repeated in autumn starts its window once.
TEST_F(SchedulePollTest, TheAnnouncedStartIsWhereThePollStarts)
{
    struct Case {
        const char* name;
        FocusSchedule rule;
        QDateTime from;
        QDateTime until; // the poll starts nothing after the first start up to here
        std::optional<QDateTime> firstStart;
        QDateTime announcedAfter;
    };
    // 02:15 summer time on 25 October 2026, an hour before the clock reads 02:15 again.
    const QDateTime firstPass = local(10, 25, 0, 15).addSecs(2 * 3600);
    const Case cases[] = {
        {"wholly in the spring gap", schedule("g", {0}, 135, 165), local(3, 29, 1, 50), local(3, 29, 3, 30),
         std::nullopt, QDateTime(QDate(2026, 4, 5), QTime(2, 15), berlin)},
        {"in the repeated autumn hour", schedule("r", {0}, 135, 140), firstPass.addSecs(-300),
         firstPass.addSecs(2100 + 3600), firstPass, QDateTime(QDate(2026, 11, 1), QTime(2, 15), berlin)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.focusSchedules = {c.rule};
        ASSERT_NO_FATAL_FAILURE(startAt(c.from, state));
        const std::optional<StateStore::NextSchedule> first = store().nextSchedule();
        ASSERT_TRUE(first);
        if (c.firstStart) {
            EXPECT_EQ(first->at, *c.firstStart);
            advance(std::chrono::seconds(secondsUntil(*c.firstStart)) + 3s);
            ASSERT_TRUE(session().isActive());
            advance(std::chrono::seconds(session().remainingSec) + 1s);
        } else {
            EXPECT_EQ(first->at, c.announcedAfter);
        }
        ASSERT_FALSE(session().isActive());
        const std::optional<StateStore::NextSchedule> next = store().nextSchedule();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->at, c.announcedAfter);
        while (world->timers.now() < c.until) {
            poll();
            ASSERT_FALSE(session().isActive()) << world->timers.now().toString(Qt::ISODate).toStdString();
        }
        TearDown();
    }
}

TEST_F(SchedulePollTest, EveryScheduleDueIsLookedAt)
{
    AppState state;
    state.focusSchedules = {schedule("first", everyDay, 0, 0), schedule("second", everyDay, 600, 720)};
    ASSERT_NO_FATAL_FAILURE(startAt(local(3, 4, 11, 0), state));
    poll();
    ASSERT_TRUE(session().isActive());
    EXPECT_EQ(session().scheduleId, std::optional<QString>(QStringLiteral("first")));
    ASSERT_TRUE(store().terminateFocus());
    poll();
    ASSERT_TRUE(session().isActive());
    EXPECT_EQ(session().scheduleId, std::optional<QString>(QStringLiteral("second")));
    EXPECT_EQ(session().totalSec, secondsUntil(local(3, 4, 12, 0)));
    ASSERT_TRUE(store().terminateFocus());
    poll();
    EXPECT_FALSE(session().isActive());
}

// A scheduled session starts at a poll, seconds into its window's first minute, and ends with the
// window: its notice and its start event count the minutes it covers, the window's whole length, not the
// minutes its seconds fill. One started later in the window is announced by what is left of it.
TEST_F(SchedulePollTest, AScheduledSessionIsAnnouncedByTheMinutesItCovers)
{
    struct Case {
        const char* name;
        FocusSchedule rule;
        QDateTime start;
        QDateTime end;
        const char* minutes;
    };
    const Case cases[] = {
        {"two minutes", schedule("t", everyDay, 600, 602), local(3, 4, 10, 0), local(3, 4, 10, 2), "2"},
        {"three minutes", schedule("t", everyDay, 600, 603), local(3, 4, 10, 0), local(3, 4, 10, 3), "3"},
        {"an afternoon", schedule("p", everyDay, 900, 1020), local(3, 4, 15, 0), local(3, 4, 17, 0), "120"},
        {"overnight", schedule("n", everyDay, 1320, 120), local(3, 4, 22, 0), local(3, 5, 2, 0), "240"},
        {"all day", schedule("a", {3}, 0, 0), local(3, 4, 0, 0), local(3, 5, 0, 0), "1440"},
        {"started late in the window", schedule("p", everyDay, 900, 1020), local(3, 4, 16, 50), local(3, 4, 17, 0),
         "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.focusSchedules = {c.rule};
        ASSERT_NO_FATAL_FAILURE(startAt(c.start, state));
        world->poster->posted.clear();
        poll();
        QCoreApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(expectStartedFor(c.end));
        EXPECT_LT(session().totalSec, c.start.secsTo(c.end)) << "the poll came after the minute began";
        EXPECT_EQ(world->poster->posted,
                  std::vector<QString>{QStringLiteral("Focus started|Exit mode · ") + QString::fromLatin1(c.minutes) +
                                       QStringLiteral(" minutes. The blocklist is live.")});
        const std::vector<StatEventRecord> starts = environment->stats().recent(StatEvent::ScheduleStart, 10);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].durationMs, QString::fromLatin1(c.minutes).toLongLong() * 60000);
        TearDown();
    }
}

// The part after midnight of an overnight window is credited to the day the window began on: Sunday's
// 22:00–02:00 runs on into Monday morning, not into Tuesday's, and a Monday one starts on Monday evening.
// 2026-03-08 is a Sunday.
TEST_F(SchedulePollTest, AnOvernightWindowRunsOnIntoTheNextMorning)
{
    struct Case {
        const char* name;
        std::vector<qint64> days;
        QDateTime at;
        std::optional<QDateTime> end; // none: no session starts
    };
    const Case cases[] = {
        {"Sunday's, on Sunday evening", {0}, local(3, 8, 22, 0), local(3, 9, 2, 0)},
        {"Sunday's, on Monday morning", {0}, local(3, 9, 0, 30), local(3, 9, 2, 0)},
        {"Sunday's, at its end on Monday", {0}, local(3, 9, 2, 0), std::nullopt},
        {"Sunday's, on Monday evening", {0}, local(3, 9, 22, 30), std::nullopt},
        {"Sunday's, on Tuesday morning", {0}, local(3, 10, 0, 30), std::nullopt},
        {"Monday's, on Monday evening", {1}, local(3, 9, 23, 0), local(3, 10, 2, 0)},
        {"Saturday's, on Sunday morning", {6}, local(3, 8, 1, 0), local(3, 8, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startScheduledAt(c.at, {schedule("night", c.days, 1320, 120)}));
        if (!c.end) {
            EXPECT_FALSE(session().isActive());
        } else {
            ASSERT_TRUE(session().isActive());
            EXPECT_EQ(session().source, FocusSource::Schedule);
            // Started at the first poll, 3 s after the start.
            EXPECT_EQ(session().totalSec, secondsUntil(*c.end));
        }
        TearDown();
    }
}
