#include "environment_fixture.h"
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "stats/stats_log.h"
#include "store/state_store.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace tolvane;
using namespace std::chrono_literals;

namespace {

const QTimeZone berlin("Europe/Berlin");

// 2026-03-02 is a Monday, 2026-03-07 a Saturday.
QDateTime local(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), berlin);
}

FocusSchedule schedule(const char* id, std::vector<qint64> days, qint64 start, qint64 end)
{
    return FocusSchedule{QString::fromLatin1(id), std::move(days),       start, end,
                         QString::fromLatin1(id), ProtectionLevel::None, true,  std::nullopt};
}

const std::vector<qint64> everyDay{0, 1, 2, 3, 4, 5, 6};

class SchedulePollTest : public ::testing::Test {
protected:
    void startAt(const QDateTime& moment, const AppState& state)
    {
        // The old environment uses the old world's timers and home: end it before either goes.
        TearDown();
        world.reset();
        world = std::make_unique<test::ManualEnvironment>(moment);
        StateFile::write(AppPaths::stateFile(), state);
        launch();
    }

    // A new run of the application on the same files, at the clock's current time.
    void launch()
    {
        if (environment)
            environment->shutdown();
        environment.reset();
        environment = world->make();
        environment->start();
        QCoreApplication::processEvents();
    }

    void advance(std::chrono::milliseconds by)
    {
        world->timers.advance(by);
        QCoreApplication::processEvents();
    }

    void poll() { advance(3s); }

    void jumpTo(const QDateTime& moment)
    {
        world->timers.jump(std::chrono::seconds(world->timers.now().secsTo(moment)));
    }

    StateStore& store() { return environment->store(); }
    const FocusSession& session() { return store().state().focusSession; }

    // Seconds from now to `end`: the length a session started now must have.
    qint64 secondsUntil(const QDateTime& end) const { return world->timers.now().secsTo(end); }

    void TearDown() override
    {
        if (environment)
            environment->shutdown();
        environment.reset();
    }

    std::unique_ptr<test::ManualEnvironment> world;
    std::unique_ptr<AppEnvironment> environment;
};

} // namespace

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
        startAt(c.start, state);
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

// A scheduled session restored from the state file counts as started by its schedule; so does one
// stopped before a relaunch. Neither is started again in the same occurrence.
TEST_F(SchedulePollTest, RestoredAndRelaunchedSessionsHoldTheirOccurrence)
{
    const FocusSchedule rule = schedule("p", {1, 2, 3, 4, 5}, 900, 1020);
    for (const bool restored : {true, false}) {
        SCOPED_TRACE(restored ? "restored" : "relaunched");
        AppState state;
        state.focusSchedules = {rule};
        if (restored) {
            state.focusSession.state = FocusState::Running;
            state.focusSession.mode = FocusMode::Schedule;
            state.focusSession.source = FocusSource::Schedule;
            state.focusSession.scheduleId = rule.id;
            state.focusSession.protection = ProtectionLevel::None;
            state.focusSession.totalSec = 7200;
            state.focusSession.remainingSec = 5;
        }
        startAt(local(3, 4, 15, 30), state);
        if (!restored) {
            poll();
            ASSERT_TRUE(session().isActive());
            ASSERT_TRUE(store().terminateFocus());
            launch();
        }
        if (restored) {
            // It runs out within the window; the polls right after find its occurrence taken.
            ASSERT_TRUE(session().isActive());
            advance(9s);
            EXPECT_FALSE(session().isActive());
            launch();
        }
        poll();
        poll();
        EXPECT_FALSE(session().isActive());
        TearDown();
    }
}

TEST_F(SchedulePollTest, EveryScheduleDueIsLookedAt)
{
    AppState state;
    state.focusSchedules = {schedule("first", everyDay, 0, 0), schedule("second", everyDay, 600, 720)};
    startAt(local(3, 4, 11, 0), state);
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
