// What a kill leaves when it comes as a session ends, and what a session restored from the state file
// reports as it goes on.
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "schedule_fixture.h"
#include "stats/stats_constants.h"
#include "stats/stats_log.h"
#include "stats/stats_saver.h"
#include "store/state_store.h"
#include "support/file_size_limit.h"
#include "support/qt_printers.h"
#include "support/small_file_system.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tolvane;
using namespace std::chrono_literals;

using test::everyDay;
using test::local;
using test::schedule;

namespace {

// A running session of `mode` in `phase` with `left` seconds of it left, in Chinese.
AppState running(FocusMode mode, FocusPhase phase, qint64 left, ProtectionLevel protection = ProtectionLevel::None)
{
    AppState state;
    state.settings.locale = Locale::ZhHans;
    FocusSession& session = state.focusSession;
    session.state = phase == FocusPhase::Break ? FocusState::Break : FocusState::Running;
    session.phase = phase;
    session.mode = mode;
    session.protection = protection;
    session.locked = protection == ProtectionLevel::Strict;
    session.totalSec = phase == FocusPhase::Break ? 1500 : 600 + left;
    session.elapsedSec = phase == FocusPhase::Break ? 0 : 600;
    session.remainingSec = left;
    session.breakSec = 300;
    return state;
}

// The state with rules enough to make its file far larger than a statistics file of a few events.
AppState withRules(AppState state)
{
    for (int i = 0; i < 300; ++i)
        state.blocklist.websites.push_back(
            WebsiteRule::create(QStringLiteral("site%1.example.com").arg(i), RuleType::Domain));
    return state;
}

qint64 endsInStatsFile()
{
    const StatsLog stats = StatsLog::fromJson(test::readBytes(AppPaths::statsFile()));
    const auto counts = stats.counts();
    const auto found = counts.find(StatEvent::SessionEnd);
    return found == counts.end() ? 0 : found->second;
}

std::optional<AppState> stateFile()
{
    return StateFile::decode(test::readBytes(AppPaths::stateFile()));
}

bool stateFileRuns()
{
    const std::optional<AppState> saved = stateFile();
    return !saved || saved->focusSession.isActive();
}

std::size_t uncountedEndsInStateFile()
{
    const std::optional<AppState> saved = stateFile();
    return saved ? saved->uncountedEnds.size() : 0;
}

bool occurrenceFileHoldsASession()
{
    return QJsonDocument::fromJson(test::readBytes(AppPaths::scheduleOccurrencesFile())).object().contains("session");
}

class SessionEndKillTest : public test::ScheduleFixture {
protected:
    std::size_t startsRecorded()
    {
        return environment->stats().recent(StatEvent::SessionStart, 100).size() +
               environment->stats().recent(StatEvent::ScheduleStart, 100).size();
    }

    const std::vector<QString>& posted() const { return world->poster->posted; }
};

} // namespace

// Whatever ends a session, the state file has it stopped, and its statistics event among the ends still
// to count, before anything else is written but the occurrence file's let-go of a scheduled one:
// killed then, after any number of the events queued by the end, or once the statistics file counted
// the end, the next start finds the session stopped and its end counted once. It counts an end the
// statistics file does not hold yet, and the state file then lets go of it.
TEST_F(SessionEndKillTest, AKillAtAnyMomentAfterTheEndLeavesItStoppedAndCountedOnce)
{
    const FocusSchedule halfHour = schedule("k", everyDay, 600, 630);
    struct Way {
        const char* name;
        std::function<void()> begin;
        std::function<void()> end;
        bool countedAtTheStart = false; // the end comes as the application starts, which counts it then
    };
    const auto startWith = [this](const AppState& state) {
        return [this, state] { startAt(local(3, 4, 10, 0), state); };
    };
    const auto scheduled = [this, halfHour](int hour, int minute) {
        return [this, halfHour, hour, minute] {
            startScheduledAt(local(3, 4, hour, minute), {halfHour});
            advance(1s);
        };
    };
    const Way ways[] = {
        {"终止, 确认终止", startWith(running(FocusMode::Oneoff, FocusPhase::Focus, 600)),
         [this] { ASSERT_TRUE(store().terminateFocus()); }},
        // The focus screen ends a strict session so once its unlock challenge is met.
        {"an unlock", startWith(running(FocusMode::Oneoff, FocusPhase::Focus, 600, ProtectionLevel::Strict)),
         [this] {
             store().unlockSession();
             ASSERT_TRUE(store().terminateFocus());
         }},
        {"run out", startWith(running(FocusMode::Oneoff, FocusPhase::Focus, 2)), [this] { world->timers.advance(2s); }},
        {"a pomodoro's break run out", startWith(running(FocusMode::Pomodoro, FocusPhase::Break, 2)),
         [this] { world->timers.advance(2s); }},
        {"a pomodoro's break skipped", startWith(running(FocusMode::Pomodoro, FocusPhase::Break, 200)),
         [this] { store().skipBreak(); }},
        {"a scheduled session stopped", scheduled(10, 0), [this] { ASSERT_TRUE(store().terminateFocus()); }},
        // Started at 10:29:03, it lasts its minute at least.
        {"a scheduled session's window over", scheduled(10, 29), [this] { world->timers.advance(61s); }},
        {"a scheduled session whose window an edit moved away", scheduled(10, 0),
         [this, halfHour] {
             FocusSchedule moved = halfHour;
             moved.startMin = 900;
             moved.endMin = 930;
             store().updateSchedule(moved);
             // The edit reaches the schedules a turn later, and ends the session there.
             QCoreApplication::processEvents();
         }},
        {"a scheduled session restored after its window", scheduled(10, 0),
         [this] {
             environment.reset();
             reach(local(3, 4, 11, 0));
             environment = world->make();
             environment->start();
         },
         true},
    };
    for (const Way& way : ways) {
        // After `rounds` rounds of the queued events; the last kill comes once the end was counted.
        bool counted = false;
        for (int rounds = 0; !counted && rounds < 10; ++rounds) {
            SCOPED_TRACE(std::string(way.name) + ", killed after " + std::to_string(rounds) + " rounds");
            way.begin();
            ASSERT_TRUE(session().isActive());
            ASSERT_TRUE(stateFileRuns());
            ASSERT_EQ(endsInStatsFile(), 0);
            way.end();
            ASSERT_FALSE(session().isActive());
            for (int round = 0; round < rounds; ++round)
                QCoreApplication::processEvents();
            counted = endsInStatsFile() == 1;
            EXPECT_FALSE(stateFileRuns());
            // An end as the application starts lets the occurrence go a turn later; the held session's end
            // is over then, so it would not start again.
            if (!way.countedAtTheStart) {
                EXPECT_FALSE(occurrenceFileHoldsASession());
            }
            if (rounds == 0) {
                EXPECT_EQ(counted, way.countedAtTheStart);
            }
            if (!counted) {
                EXPECT_EQ(uncountedEndsInStateFile(), 1u);
            }

            killAndRelaunchAt(world->timers.now().addSecs(1));
            poll();
            poll();
            EXPECT_FALSE(session().isActive());
            EXPECT_EQ(endsRecorded(), 1u);
            EXPECT_EQ(endsInStatsFile(), 1);
            EXPECT_EQ(uncountedEndsInStateFile(), 0u);
            EXPECT_TRUE(store().state().uncountedEnds.empty());
            TearDown();
        }
        EXPECT_TRUE(counted) << way.name << ": the end was never counted";
    }
}

// A session restored from the state file was started, counted and announced by the run before: going on,
// it records and posts only what it does from here on. A pomodoro turning to its break records nothing and
// posts nothing; an end records and posts the end.
TEST_F(SessionEndKillTest, ARestoredSessionIsNotStartedAgain)
{
    const FocusSchedule halfHour = schedule("k", everyDay, 600, 630);
    AppState scheduledState;
    scheduledState.settings.locale = Locale::ZhHans;
    scheduledState.focusSchedules = {halfHour};
    struct Case {
        const char* name;
        AppState state;
        std::chrono::seconds through;
        bool ends;
    };
    const Case cases[] = {
        {"a pomodoro turning to its break", running(FocusMode::Pomodoro, FocusPhase::Focus, 2), 3s, false},
        {"a pomodoro's break ending", running(FocusMode::Pomodoro, FocusPhase::Break, 2), 3s, true},
        {"a one-off session ending", running(FocusMode::Oneoff, FocusPhase::Focus, 2), 3s, true},
        // Started by the first run's poll; the relaunch restores it.
        {"a scheduled session ending with its window", scheduledState, 30min, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAt(local(3, 4, 10, 0), c.state);
        if (!c.state.focusSession.isActive()) {
            poll();
            ASSERT_EQ(startsRecorded(), 1u);
        }
        ASSERT_TRUE(session().isActive());
        relaunchAt(world->timers.now().addSecs(1));
        ASSERT_TRUE(session().isActive());
        world->poster->posted.clear();
        advance(c.through);
        EXPECT_EQ(session().isActive(), !c.ends);
        EXPECT_EQ(session().state == FocusState::Break, !c.ends);
        const std::size_t startsBefore = c.state.focusSession.isActive() ? 0 : 1;
        EXPECT_EQ(startsRecorded(), startsBefore);
        EXPECT_EQ(endsRecorded(), c.ends ? 1u : 0u);
        ASSERT_EQ(posted().size(), c.ends ? 1u : 0u)
            << (posted().empty() ? std::string() : posted().front().toStdString());
        if (c.ends) {
            EXPECT_TRUE(posted().front().startsWith(QStringLiteral("专注结束|"))) << posted().front().toStdString();
        }
        TearDown();
    }
}

// An end the statistics file could not take at once stays among the ends to count; counted then in this
// run, it is counted again neither at the next end nor at the next start, however many events push it out
// of the held ones meanwhile: while the file still cannot be written, or after a later write took it.
TEST_F(SessionEndKillTest, AnEndTheStatisticsFileCouldNotTakeIsCountedOnce)
{
    const auto blocks = [this] {
        for (qint64 i = 0; i < StatsConstants::maxEvents; ++i)
            environment->stats().record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.example")});
    };
    const auto fileSessions = [] {
        return StatsLog::fromJson(test::readBytes(AppPaths::statsFile())).allTotals().sessions;
    };
    for (const bool writtenMeanwhile : {false, true}) {
        SCOPED_TRACE(writtenMeanwhile ? "written by a later save" : "while the file cannot be written");
        startAt(local(3, 4, 10, 0), running(FocusMode::Oneoff, FocusPhase::Focus, 600));
        const QString statsFile = AppPaths::statsFile();
        // A folder in the file's place: no write reaches it.
        QFile::remove(statsFile);
        ASSERT_TRUE(QDir().mkpath(statsFile));
        ASSERT_TRUE(store().terminateFocus());
        QCoreApplication::processEvents();
        ASSERT_EQ(store().state().uncountedEnds.size(), 1u);
        ASSERT_EQ(environment->stats().allTotals().sessions, 1);
        if (writtenMeanwhile) {
            ASSERT_TRUE(QDir(statsFile).removeRecursively());
        }
        blocks();
        if (writtenMeanwhile) {
            advance(StatsSaver::delay);
            ASSERT_EQ(fileSessions(), 1);
        }
        ASSERT_TRUE(store().startFocus(600, FocusMode::Oneoff, QStringLiteral("t"), ProtectionLevel::None));
        advance(1s);
        ASSERT_TRUE(store().terminateFocus());
        QCoreApplication::processEvents();
        EXPECT_EQ(environment->stats().allTotals().sessions, 2);
        if (!writtenMeanwhile) {
            ASSERT_TRUE(QDir(statsFile).removeRecursively());
        }
        environment->shutdown();
        EXPECT_EQ(fileSessions(), 2);
        EXPECT_EQ(uncountedEndsInStateFile(), 0u);

        killAndRelaunchAt(world->timers.now().addSecs(1));
        EXPECT_EQ(environment->stats().allTotals().sessions, 2);
        TearDown();
    }
}

// A session that runs out while the state file cannot be written (a full disk the statistics file still
// fits on) is stopped in the running application, yet nothing counts its end: killed before a write holds
// it, the state file still has the session running, and the next start goes on with it and counts it
// once, when it ends. With room again before the kill, the write tried again holds the end, which is
// counted then, and the next start finds the session stopped.
TEST_F(SessionEndKillTest, AnEndIsCountedOnlyOnceTheStateFileHoldsIt)
{
    constexpr rlim_t room = 8 * 1024;
    for (const bool roomBeforeTheKill : {false, true}) {
        SCOPED_TRACE(roomBeforeTheKill ? "room again before the kill" : "killed on the full disk");
        startAt(local(3, 4, 10, 0), withRules(running(FocusMode::Oneoff, FocusPhase::Focus, 2)));
        ASSERT_GT(QFileInfo(AppPaths::stateFile()).size(), qint64(room));
        test::FileSizeLimit full(room);
        ASSERT_TRUE(full.holds());
        advance(2s);
        ASSERT_FALSE(session().isActive());
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        advance(StatsSaver::delay);
        EXPECT_TRUE(stateFileRuns());
        EXPECT_EQ(endsRecorded(), 0u);
        EXPECT_EQ(endsInStatsFile(), 0);
        if (roomBeforeTheKill) {
            full.lift();
            advance(StateStore::saveRetryDelay);
            EXPECT_FALSE(stateFileRuns());
            EXPECT_EQ(endsRecorded(), 1u);
            EXPECT_EQ(endsInStatsFile(), 1);
        }
        full.lift();

        killAndRelaunchAt(world->timers.now().addSecs(1));
        EXPECT_EQ(session().isActive(), !roomBeforeTheKill);
        advance(2s);
        EXPECT_FALSE(session().isActive());
        EXPECT_EQ(endsRecorded(), 1u);
        EXPECT_EQ(endsInStatsFile(), 1);
        environment->shutdown();
        EXPECT_FALSE(stateFileRuns());
        EXPECT_EQ(uncountedEndsInStateFile(), 0u);
        TearDown();
    }
}

// The state file still has an end to count that the statistics file counted and then let go among the
// events its capacity dropped (more than it holds came after it while the state file could not be
// written): the end is not counted again, as the dropped events may hold it, by the test an import makes.
TEST_F(SessionEndKillTest, AnEndTheStatisticsDroppedIsNotCountedAgain)
{
    const StatEventRecord end = StatsLog::newEvent(
        StatEvent::SessionEnd, {.name = QStringLiteral("学习"), .durationMs = 1'500'000, .at = local(3, 4, 9, 0)});
    AppState stopped;
    stopped.uncountedEnds = {end};
    startAt(local(3, 4, 10, 0), stopped, [&] {
        StatsLog stats;
        ASSERT_EQ(stats.recordNew({end}), 1);
        for (qint64 i = 0; i < StatsConstants::maxEvents; ++i)
            stats.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.example"), .at = local(3, 4, 9, 30)});
        ASSERT_TRUE(stats.dropped().mayHold(end));
        ASSERT_EQ(stats.save(AppPaths::statsFile()), std::nullopt);
    });
    EXPECT_EQ(environment->stats().allTotals().sessions, 1);
    EXPECT_EQ(endsRecorded(), 0u);
    environment->shutdown();
    EXPECT_EQ(StatsLog::fromJson(test::readBytes(AppPaths::statsFile())).allTotals().sessions, 1);
    EXPECT_EQ(uncountedEndsInStateFile(), 0u);
}

// A scheduled session whose window ends while the disk of the data folder is full is stopped and, killed then,
// found running by the next start, which ends it at once: it counts the focus time the state file last held
// of it, whether the disk has room again by that start or only after it.
TEST_F(SessionEndKillTest, AScheduledSessionEndingOnAFullDiskCountsWhatTheStateFileHeld)
{
    AppState state = withRules(AppState());
    state.settings.locale = Locale::ZhHans;
    state.focusSchedules = {schedule("k", everyDay, 600, 602)};
    for (const bool roomBeforeTheStart : {true, false}) {
        SCOPED_TRACE(roomBeforeTheStart ? "room again before the next start" : "room again after it");
        std::unique_ptr<test::SmallFileSystem> disk;
        QString why;
        startAt(local(3, 4, 10, 0), state, [&] {
            const QByteArray saved = test::readBytes(AppPaths::stateFile());
            disk = test::SmallFileSystem::mountOver(QFileInfo(AppPaths::stateFile()).absolutePath(), 1024 * 1024, &why);
            if (disk)
                test::writeBytes(AppPaths::stateFile(), saved);
        });
        if (!disk)
            GTEST_SKIP() << "a disk to fill needs a mount of its own (root): " << why.toStdString();
        poll();
        ASSERT_TRUE(session().isActive());
        advance(60s);
        const std::optional<AppState> held = stateFile();
        ASSERT_TRUE(held && held->focusSession.isActive());
        const qint64 heldSeconds = held->focusSession.elapsedSec;
        ASSERT_GE(heldSeconds, 60);
        ASSERT_TRUE(disk->fillBut(16 * 1024));
        advance(70s);
        ASSERT_FALSE(session().isActive());
        EXPECT_TRUE(stateFileRuns());
        environment.reset();
        if (roomBeforeTheStart)
            disk->makeRoom();
        killAndRelaunchAt(world->timers.now().addSecs(1));
        advance(2s);
        EXPECT_FALSE(session().isActive());
        disk->makeRoom();
        advance(2s);
        const std::vector<StatEventRecord> ends = environment->stats().recent(StatEvent::SessionEnd, 100);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends.front().durationMs, std::optional<qint64>(heldSeconds * 1000));
        environment.reset();
        disk.reset();
        TearDown();
    }
}
