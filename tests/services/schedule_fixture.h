#pragma once

#include "environment_fixture.h"
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "stats/stats_log.h"
#include "store/state_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCoreApplication>

namespace tolvane::test {

inline const QTimeZone berlin("Europe/Berlin");

// 2026-03-02 is a Monday, 2026-03-07 a Saturday.
inline QDateTime local(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), berlin);
}

inline FocusSchedule schedule(const char* id, std::vector<qint64> days, qint64 start, qint64 end)
{
    return FocusSchedule{QString::fromLatin1(id), std::move(days),       start, end,
                         QString::fromLatin1(id), ProtectionLevel::None, true,  std::nullopt};
}

inline const std::vector<qint64> everyDay{0, 1, 2, 3, 4, 5, 6};

// Runs of the application on one home with hand-driven clocks: relaunches, reboots and kills between them.
class ScheduleFixture : public ::testing::Test {
protected:
    // `prepare` runs in the new home before the application starts.
    void startAt(const QDateTime& moment, const AppState& state, const std::function<void()>& prepare = {})
    {
        // The old environment uses the old world's timers and home: end it before either goes.
        TearDown();
        world.reset();
        world = std::make_unique<test::ManualEnvironment>(moment);
        m_clockOff = std::chrono::seconds(0);
        m_boots = 0;
        StateFile::write(AppPaths::stateFile(), state);
        if (prepare) {
            ASSERT_NO_FATAL_FAILURE(prepare());
        }
        launch();
    }

    // A first run at `moment` with the schedules `rules`, up to the first poll, which starts the session of
    // the first one due.
    void startScheduledAt(const QDateTime& moment, std::vector<FocusSchedule> rules)
    {
        AppState state;
        state.focusSchedules = std::move(rules);
        ASSERT_NO_FATAL_FAILURE(startAt(moment, state));
        poll();
    }

    // The application quits now and is started again at `moment`: that much time passed meanwhile, or,
    // for a moment before now, the clock was set back.
    void relaunchAt(const QDateTime& moment)
    {
        environment->shutdown();
        environment.reset();
        reach(moment);
        launch();
    }

    enum class Ending { Quit, Kill };

    // The application ends (a kill writes nothing more) and the machine is started again `after` that, its
    // wall clock `clockOff` from the real time until the next reboot; then the application starts.
    void rebootAndRelaunch(std::chrono::seconds after, Ending ending = Ending::Quit,
                           std::chrono::seconds clockOff = std::chrono::seconds(0))
    {
        if (ending == Ending::Quit)
            environment->shutdown();
        environment.reset();
        world->timers.suspend(after);
        world->timers.restartBootClock();
        world->timers.jump(clockOff - m_clockOff);
        m_clockOff = clockOff;
        world->bootId = QStringLiteral("boot-") + QString::number(++m_boots + 1);
        launch();
    }

    // The application is killed, so nothing more is written, and started again at `moment` as above.
    void killAndRelaunchAt(const QDateTime& moment)
    {
        environment.reset();
        reach(moment);
        launch();
    }

    // Time passes up to `moment` while the application is closed, or the clock is set back to it.
    void reach(const QDateTime& moment)
    {
        const qint64 ms = world->timers.now().msecsTo(moment);
        if (ms > 0)
            world->timers.suspend(std::chrono::milliseconds(ms));
        else
            jumpTo(moment);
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

    void poll() { advance(std::chrono::seconds(3)); }

    void jumpTo(const QDateTime& moment)
    {
        world->timers.jump(std::chrono::seconds(world->timers.now().secsTo(moment)));
    }

    StateStore& store() { return environment->store(); }
    const FocusSession& session() { return store().state().focusSession; }
    std::size_t endsRecorded() { return environment->stats().recent(StatEvent::SessionEnd, 100).size(); }

    // Replaces the stored schedule with the same id, as the schedule drawer saves an edit.
    void edit(const FocusSchedule& edited)
    {
        store().updateSchedule(edited);
        // The state change, then the end it may bring, each reach the environment later.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // A scheduled session runs and was started by the first poll of the occurrence ending at `end`.
    void expectStartedFor(const QDateTime& end, qint64 late = 3)
    {
        ASSERT_TRUE(session().isActive());
        EXPECT_EQ(session().source, FocusSource::Schedule);
        EXPECT_LE(session().totalSec, secondsUntil(end) + late);
        EXPECT_GE(session().totalSec, secondsUntil(end));
    }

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

private:
    std::chrono::seconds m_clockOff{0};
    int m_boots = 0;
};

} // namespace tolvane::test
