#include "model/state_file.h"
#include "platform/app_paths.h"
#include "schedule_fixture.h"
#include "store/state_store.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <string_view>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tolvane;
using namespace std::chrono_literals;

using test::everyDay;
using test::local;
using test::schedule;

namespace {

const std::vector<qint64> weekdays{1, 2, 3, 4, 5};

// The state file's form of a scheduled session of `rule` that ran `elapsed` seconds and has `left` left.
AppState runningScheduled(const FocusSchedule& rule, qint64 left, qint64 elapsed = 600)
{
    AppState state;
    state.focusSchedules = {rule};
    FocusSession& session = state.focusSession;
    session.state = FocusState::Running;
    session.mode = FocusMode::Schedule;
    session.source = FocusSource::Schedule;
    session.scheduleId = rule.id;
    session.protection = rule.protection;
    session.theme = rule.label;
    session.totalSec = elapsed + left;
    session.remainingSec = left;
    session.elapsedSec = elapsed;
    return state;
}

QString occurrencesPath()
{
    return AppPaths::scheduleOccurrencesFile();
}

QJsonObject heldSession()
{
    return QJsonDocument::fromJson(test::readBytes(occurrencesPath())).object().value("session").toObject();
}

class ScheduledSessionEndTest : public test::ScheduleFixture {
protected:
    // Seconds from now to `end` on a wall clock set `offset` ahead of the real time.
    qint64 secondsUntil(const QDateTime& end, std::chrono::seconds offset) const
    {
        return world->timers.now().addSecs(-offset.count()).secsTo(end);
    }
    using ScheduleFixture::secondsUntil;
};

} // namespace

// An edit of the running session's schedule after the clock was set moves its end by what the edit
// changed, on the boot clock, as it would with the clock right: the clock's reading plays no part, also
// across a relaunch, and a locked session is shortened only once it may be stopped.
TEST_F(ScheduledSessionEndTest, AnEditAfterAClockChangeMovesTheEndByWhatItChanged)
{
    struct Case {
        const char* name;
        FocusSchedule edited;
        QDateTime end;
        std::optional<QDateTime> endOnceUnlocked; // none: it ends at once
    };
    const Case cases[] = {
        {"a minute later", schedule("w", weekdays, 540, 1021), local(3, 4, 17, 1), local(3, 4, 17, 1)},
        {"an hour later", schedule("w", weekdays, 540, 1080), local(3, 4, 18, 0), local(3, 4, 18, 0)},
        {"starting later, before the session did", schedule("w", weekdays, 570, 1020), local(3, 4, 17, 0),
         local(3, 4, 17, 0)},
        {"ending at noon", schedule("w", weekdays, 540, 720), local(3, 4, 17, 0), local(3, 4, 12, 0)},
        {"starting after the session did", schedule("w", weekdays, 660, 1020), local(3, 4, 17, 0), std::nullopt},
    };
    const std::chrono::seconds offsets[] = {0s, 8h, 5h, -5h};
    for (const Case& c : cases) {
        for (const std::chrono::seconds offset : offsets) {
            SCOPED_TRACE(std::string(c.name) + ", the clock set by " + std::to_string(offset.count()) + " s");
            FocusSchedule rule = schedule("w", weekdays, 540, 1020);
            rule.protection = ProtectionLevel::Strict;
            ASSERT_NO_FATAL_FAILURE(startScheduledAt(local(3, 4, 10, 0), {rule}));
            ASSERT_TRUE(session().isActive());
            advance(60s);
            world->timers.jump(offset);
            advance(1s);
            ASSERT_TRUE(session().isActive());
            EXPECT_EQ(session().tampered, offset != 0s);

            FocusSchedule edited = c.edited;
            edited.protection = ProtectionLevel::Strict;
            edit(edited);
            ASSERT_TRUE(session().isActive());
            EXPECT_EQ(session().remainingSec, secondsUntil(c.end, offset));

            store().unlockSession();
            QCoreApplication::processEvents();
            if (!c.endOnceUnlocked) {
                EXPECT_FALSE(session().isActive());
                TearDown();
                continue;
            }
            ASSERT_TRUE(session().isActive());
            EXPECT_EQ(session().remainingSec, secondsUntil(*c.endOnceUnlocked, offset));
            relaunchAt(world->timers.now().addSecs(60));
            ASSERT_TRUE(session().isActive());
            EXPECT_EQ(session().remainingSec, secondsUntil(*c.endOnceUnlocked, offset));
            TearDown();
        }
    }
}

// The first relaunch after a reboot counts what is left on the wall clock, and from then on the new boot's
// clock counts: a later relaunch in that boot keeps what was left whatever the clock was set to meanwhile,
// also when the state file lost the session.
TEST_F(ScheduledSessionEndTest, AfterARebootTheNewBootsClockCounts)
{
    struct Case {
        const char* name;
        std::function<void()> meanwhile; // while the application is closed the second time
        bool stateLost;
        qint64 left;
    };
    const Case cases[] = {
        {"the clock set to 10:29", [&] { jumpTo(local(3, 4, 10, 29)); }, false, 25 * 60},
        {"the clock set to 10:29, the state lost", [&] { jumpTo(local(3, 4, 10, 29)); }, true, 25 * 60},
        {"the clock set back an hour", [&] { jumpTo(local(3, 4, 9, 5)); }, false, 25 * 60},
        {"ten minutes closed", [&] { world->timers.suspend(10min); }, false, 15 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.focusSchedules = {schedule("h", everyDay, 600, 630)};
        ASSERT_NO_FATAL_FAILURE(startAt(local(3, 4, 10, 0), state));
        poll();
        ASSERT_TRUE(session().isActive());
        rebootAndRelaunch(std::chrono::seconds(secondsUntil(local(3, 4, 10, 5))));
        ASSERT_TRUE(session().isActive());
        EXPECT_EQ(session().remainingSec, 25 * 60);
        EXPECT_EQ(heldSession().value("bootId").toString(), QStringLiteral("boot-2"));

        environment->shutdown();
        environment.reset();
        if (c.stateLost)
            StateFile::write(AppPaths::stateFile(), state);
        ASSERT_NO_FATAL_FAILURE(c.meanwhile());
        launch();
        ASSERT_TRUE(session().isActive());
        EXPECT_EQ(session().remainingSec, c.left);
        TearDown();
    }
}

// After a reboot only the wall clock can tell the time passed, and it may be hours off: a session keeps
// what it had left, no more than its own length, nor past its occurrence's end as the clock reads then. An
// end written under another boot's clock never counts, so a second reboot with the clock right leaves it
// what its window still holds. A session the state file never learnt of (killed before its first save)
// keeps at most its length, also at the next relaunch in that boot.
TEST_F(ScheduledSessionEndTest, AfterARebootASessionKeepsWhatItHadLeftWithinItsWindow)
{
    struct Step {
        std::chrono::seconds runs; // before the application ends
        Ending ending;
        bool reboot;
        std::chrono::seconds after; // closed that long
        std::chrono::seconds clockOff = 0s;
        std::optional<qint64> left = std::nullopt; // none: it ended at once
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Started by the poll at 10:00:03 for 1797 s.
    const Case cases[] = {
        {"two reboots, the first with the clock 3 h back",
         {{10s, Ending::Kill, true, 60s, -3h, 1787}, {10s, Ending::Kill, true, 280s, 0s, 1437}}},
        {"the state lost, rebooted with the clock 2 h back, relaunched",
         {{0s, Ending::Kill, true, 60s, -2h, 1797}, {10s, Ending::Quit, false, 0s, -2h, 1787}}},
        {"the state lost, rebooted with the clock right", {{0s, Ending::Kill, true, 600s, 0s, 1197}}},
        {"rebooted with the clock 3 h ahead", {{10s, Ending::Kill, true, 60s, 3h}}},
        {"rebooted twice with the clock right",
         {{10s, Ending::Kill, true, 60s, 0s, 1727}, {10s, Ending::Kill, true, 120s, 0s, 1597}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusSchedule rule = schedule("w", everyDay, 600, 630);
        rule.protection = ProtectionLevel::Strict;
        ASSERT_NO_FATAL_FAILURE(startScheduledAt(local(3, 4, 10, 0), {rule}));
        ASSERT_TRUE(session().isActive());
        ASSERT_EQ(session().remainingSec, 1797);
        int boot = 1;
        for (const Step& step : c.steps) {
            advance(step.runs);
            if (step.reboot) {
                rebootAndRelaunch(step.after, step.ending, step.clockOff);
                ++boot;
            } else if (step.ending == Ending::Quit) {
                relaunchAt(world->timers.now().addSecs(step.after.count()));
            } else {
                killAndRelaunchAt(world->timers.now().addSecs(step.after.count()));
            }
            ASSERT_EQ(session().isActive(), step.left.has_value());
            if (!step.left) {
                EXPECT_EQ(endsRecorded(), 1u);
                break;
            }
            EXPECT_EQ(session().remainingSec, *step.left);
            EXPECT_EQ(heldSession().value("bootId").toString(), QStringLiteral("boot-%1").arg(boot));
        }
        TearDown();
    }
}

// A scheduled session that ended before the application was killed stays ended, also when the kill came
// before anything else ran: the stop is in both files as it returns, or in the occurrence file alone when
// the kill came between the two writes. Its end is counted once and its occurrence does not start again.
TEST_F(ScheduledSessionEndTest, ASessionEndedBeforeAKillStaysEnded)
{
    enum class Before { Nothing, Stop, StopUnwritten, StopInTheOccurrenceFileOnly };
    struct Case {
        const char* name;
        Before before;
        QDateTime relaunch;
        std::optional<QDateTime> end; // none: not running after the relaunch
        std::size_t ends;
    };
    const Case cases[] = {
        {"stopped, relaunched after its window", Before::Stop, local(3, 4, 11, 0), std::nullopt, 1},
        {"stopped, relaunched in its window", Before::Stop, local(3, 4, 10, 10), std::nullopt, 1},
        // Killed before the statistics counted the end: the next start counts it.
        {"stopped, killed at once", Before::StopUnwritten, local(3, 4, 10, 10), std::nullopt, 1},
        {"stopped, killed before the state file learnt it", Before::StopInTheOccurrenceFileOnly, local(3, 4, 10, 10),
         std::nullopt, 1},
        {"running, relaunched in its window", Before::Nothing, local(3, 4, 10, 10), local(3, 4, 10, 30), 0},
        {"running, relaunched after its window", Before::Nothing, local(3, 4, 11, 0), std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startScheduledAt(local(3, 4, 10, 0), {schedule("k", everyDay, 600, 630)}));
        ASSERT_TRUE(session().isActive());
        // The state file holds the running session.
        advance(1s);
        if (c.before == Before::StopInTheOccurrenceFileOnly) {
            QJsonObject occurrences = QJsonDocument::fromJson(test::readBytes(occurrencesPath())).object();
            ASSERT_TRUE(occurrences.contains("session"));
            occurrences.remove(QStringLiteral("session"));
            test::writeBytes(occurrencesPath(), QJsonDocument(occurrences).toJson());
        } else if (c.before != Before::Nothing) {
            ASSERT_TRUE(store().terminateFocus());
            if (c.before == Before::Stop)
                QCoreApplication::processEvents();
        }
        killAndRelaunchAt(c.relaunch);
        EXPECT_EQ(session().isActive(), c.end.has_value());
        if (c.end) {
            EXPECT_EQ(session().remainingSec, secondsUntil(*c.end));
            TearDown();
            continue;
        }
        poll();
        poll();
        EXPECT_FALSE(session().isActive());
        EXPECT_EQ(endsRecorded(), c.ends);
        TearDown();
    }
}

// Without a usable occurrence file (unreadable, gone, or of the oldest form, which held no session), a
// scheduled session from the state file ends by the end of the occurrence it began in, a minute after it
// at most, and that occurrence counts as having had its session. It began as long ago as it has run, or
// before: on the date the oldest form names. One that no occurrence holds the start of, the clock set back
// while it ran, runs in the occurrence that holds now, which does not start again; never in a later one, so
// a leftover of yesterday's window restored before today's leaves that one to start.
TEST_F(ScheduledSessionEndTest, WithoutItsOccurrenceFileTheScheduleBoundsTheSession)
{
    // Which files a case is for: the oldest form's date tells the day the session began, the others do not.
    enum class Files { All, Dated, Undated };
    struct Case {
        const char* name;
        FocusSchedule rule;
        QDateTime relaunch;
        qint64 left;
        qint64 elapsed;
        std::optional<QDateTime> end;     // none: it ends at once
        std::optional<QDateTime> nextEnd; // a session the poll starts after it, none: no session
        Files files = Files::All;
    };
    const FocusSchedule short_ = schedule("k", everyDay, 600, 630);
    const FocusSchedule day = schedule("k", everyDay, 540, 1020);
    const Case cases[] = {
        {"25 min left, its window over an hour ago", short_, local(3, 4, 11, 30), 25 * 60, 600, std::nullopt,
         std::nullopt},
        {"90 s left in its window", short_, local(3, 4, 10, 10), 90, 600, local(3, 4, 10, 11).addSecs(30),
         std::nullopt},
        {"4 h left, its window ends in 20 min", short_, local(3, 4, 10, 10), 4 * 3600, 600, local(3, 4, 10, 30),
         std::nullopt},
        // Started at 10:00 and set back 5 min at 10:10: by the clock it began at 9:55.
        {"19 min left, the clock set back 5 min while it ran", short_, local(3, 4, 10, 6), 19 * 60, 11 * 60,
         local(3, 4, 10, 25), std::nullopt},
        {"20 s left from yesterday's window, restored before today's", day, local(3, 5, 8, 0), 20, 28'780, std::nullopt,
         std::nullopt},
        {"20 s left from yesterday's window", day, local(3, 5, 10, 0), 20, 28'780, std::nullopt, local(3, 5, 17, 0),
         Files::Dated},
        // Without the date, as long as if the clock had been set back in today's window.
        {"20 s left from yesterday's window", day, local(3, 5, 10, 0), 20, 28'780, local(3, 5, 10, 0).addSecs(20),
         std::nullopt, Files::Undated},
        {"20 s left from yesterday's window after 3 h of it", day, local(3, 5, 12, 0), 20, 3 * 3600, std::nullopt,
         local(3, 5, 17, 0), Files::Dated},
        // Without the date, a session that ran 3 h by 12:00 may have begun in today's window.
        {"20 s left from yesterday's window after 3 h of it", day, local(3, 5, 12, 0), 20, 3 * 3600,
         local(3, 5, 12, 0).addSecs(20), std::nullopt, Files::Undated},
    };
    // The oldest form names the date each schedule last started its session on: the 4th.
    const std::pair<const char*, std::optional<QByteArray>> files[] = {
        {"unreadable", QByteArray(R"({"claimed": [{"sch)")},
        {"missing", std::nullopt},
        {"of the oldest form", QByteArray(R"({"occurrences": {"k": "2026-03-04"}})")},
    };
    for (const Case& c : cases) {
        for (const auto& [kind, bytes] : files) {
            const bool dated = std::string_view(kind) == "of the oldest form";
            if ((c.files == Files::Dated && !dated) || (c.files == Files::Undated && dated))
                continue;
            SCOPED_TRACE(std::string(c.name) + ", the file " + kind);
            ASSERT_NO_FATAL_FAILURE(startAt(c.relaunch, runningScheduled(c.rule, c.left, c.elapsed), [bytes = bytes] {
                if (bytes) {
                    ASSERT_NO_FATAL_FAILURE(test::writeBytes(occurrencesPath(), *bytes));
                }
            }));
            if (!c.end) {
                EXPECT_FALSE(session().isActive());
                EXPECT_EQ(endsRecorded(), 1u);
            } else {
                ASSERT_TRUE(session().isActive());
                EXPECT_EQ(session().remainingSec, secondsUntil(*c.end));
                advance(std::chrono::seconds(session().remainingSec) + 1s);
                EXPECT_FALSE(session().isActive());
            }
            poll();
            if (c.nextEnd) {
                ASSERT_NO_FATAL_FAILURE(expectStartedFor(*c.nextEnd));
                TearDown();
                continue;
            }
            poll();
            EXPECT_FALSE(session().isActive());
            EXPECT_EQ(endsRecorded(), 1u);
            // Also after a relaunch in the same window.
            relaunchAt(world->timers.now().addSecs(60));
            poll();
            EXPECT_FALSE(session().isActive());
            TearDown();
        }
    }
}

// An edit of the running session's schedule reaches the state file, with the end it moves, before the
// occurrence file: after a kill at any point the session follows the schedule the state file holds and the
// two files name the same end, also when a kill left them the other way round (the occurrence file ahead,
// as an earlier version wrote them). A shortening that waits for a locked session to be unlocked still
// waits after a kill; one whose window no longer holds the session ends it at the start.
TEST_F(ScheduledSessionEndTest, AfterAKillTheEndFollowsTheScheduleTheStateFileHolds)
{
    enum class Kill { After, BetweenTheWrites, WithTheOccurrenceFileAhead, WithTheStateFileAhead };
    struct Case {
        const char* name;
        ProtectionLevel protection;
        FocusSchedule edited;
        Kill kill;
        std::chrono::milliseconds killedAfter;
        std::optional<QDateTime> end; // none: it ends at once
        std::optional<QDateTime> endOnceUnlocked = std::nullopt;
    };
    const FocusSchedule longer = schedule("w", weekdays, 540, 1080);
    const FocusSchedule shorter = schedule("w", weekdays, 540, 720);
    const QDateTime five = local(3, 4, 17, 0);
    const QDateTime six = local(3, 4, 18, 0);
    const QDateTime noon = local(3, 4, 12, 0);
    const Case cases[] = {
        {"lengthened, killed 0.1 s after", ProtectionLevel::None, longer, Kill::After, 100ms, six},
        {"shortened, killed 0.1 s after", ProtectionLevel::None, shorter, Kill::After, 100ms, noon},
        {"lengthened, killed between the writes", ProtectionLevel::None, longer, Kill::BetweenTheWrites, 100ms, six},
        {"shortened, killed between the writes", ProtectionLevel::None, shorter, Kill::BetweenTheWrites, 100ms, noon},
        {"lengthened, the occurrence file ahead", ProtectionLevel::None, longer, Kill::WithTheOccurrenceFileAhead,
         100ms, five},
        {"shortened, the occurrence file ahead", ProtectionLevel::None, shorter, Kill::WithTheOccurrenceFileAhead,
         100ms, five},
        {"strict, shortened, killed once saved", ProtectionLevel::Strict, shorter, Kill::After, 1000ms, five, noon},
        {"moved to the afternoon, only in the state file", ProtectionLevel::None, schedule("w", weekdays, 840, 900),
         Kill::WithTheStateFileAhead, 100ms, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusSchedule rule = schedule("w", weekdays, 540, 1020);
        rule.protection = c.protection;
        FocusSchedule edited = c.edited;
        edited.protection = c.protection;
        ASSERT_NO_FATAL_FAILURE(startScheduledAt(local(3, 4, 10, 0), {rule}));
        ASSERT_TRUE(session().isActive());
        advance(2s);
        const QByteArray stateBefore = test::readBytes(AppPaths::stateFile());
        const QByteArray occurrencesBefore = test::readBytes(occurrencesPath());
        AppState stateAhead = store().state();
        stateAhead.focusSchedules = {edited};
        if (c.kill != Kill::WithTheStateFileAhead)
            edit(edited);
        advance(c.killedAfter);
        environment.reset();
        if (c.kill == Kill::BetweenTheWrites) {
            ASSERT_NO_FATAL_FAILURE(test::writeBytes(occurrencesPath(), occurrencesBefore));
        }
        if (c.kill == Kill::WithTheOccurrenceFileAhead) {
            ASSERT_NO_FATAL_FAILURE(test::writeBytes(AppPaths::stateFile(), stateBefore));
        }
        if (c.kill == Kill::WithTheStateFileAhead)
            StateFile::write(AppPaths::stateFile(), stateAhead);
        // Started again on a whole second, so what is left reads without rounding.
        world->timers.suspend(1000ms - c.killedAfter % 1000ms);
        launch();
        if (!c.end) {
            EXPECT_FALSE(session().isActive());
            EXPECT_EQ(endsRecorded(), 1u);
            EXPECT_TRUE(heldSession().isEmpty());
            TearDown();
            continue;
        }
        ASSERT_TRUE(session().isActive());
        const bool edits = c.kill != Kill::WithTheOccurrenceFileAhead;
        EXPECT_EQ(store().state().focusSchedules.front().endMin, edits ? edited.endMin : rule.endMin);
        EXPECT_EQ(session().remainingSec, secondsUntil(*c.end));
        EXPECT_EQ(QDateTime::fromString(heldSession().value("end").toString(), Qt::ISODateWithMs), *c.end);
        if (c.endOnceUnlocked) {
            store().unlockSession();
            QCoreApplication::processEvents();
            ASSERT_TRUE(session().isActive());
            EXPECT_EQ(session().remainingSec, secondsUntil(*c.endOnceUnlocked));
        }
        relaunchAt(world->timers.now().addSecs(60));
        ASSERT_TRUE(session().isActive());
        const QDateTime end = c.endOnceUnlocked.value_or(*c.end);
        EXPECT_EQ(session().remainingSec, secondsUntil(end));
        EXPECT_EQ(QDateTime::fromString(heldSession().value("end").toString(), Qt::ISODateWithMs), end);
        TearDown();
    }
}

// A held session's end on the boot clock (as an edit of an earlier version could leave it, hours off)
// is held to a minute past its occurrence, counted from the boot-clock reading of its claim.
TEST_F(ScheduledSessionEndTest, AHeldSessionsBootEndIsBoundedLikeItsEnd)
{
    const FocusSchedule rule = schedule("p", weekdays, 540, 1020);
    for (const bool inStateFile : {true, false}) {
        SCOPED_TRACE(inStateFile ? "in the state file too" : "only in the occurrence file");
        AppState state = inStateFile ? runningScheduled(rule, 12 * 3600) : AppState();
        state.focusSchedules = {rule};
        ASSERT_NO_FATAL_FAILURE(startAt(local(3, 4, 10, 0), state, [] {
            ASSERT_NO_FATAL_FAILURE(test::writeBytes(
                occurrencesPath(), R"({"claimed": [{"schedule": "p", "start": "2026-03-04T08:00:00.000Z",
                                                   "bootId": "boot-1", "claimedAt": 0}],
                "session": {"schedule": "p", "start": "2026-03-04T08:00:00.000Z",
                            "occurrenceEnd": "2026-03-04T16:00:00.000Z", "startedAt": "2026-03-04T09:00:00.000Z",
                            "end": "2026-03-04T16:00:00.000Z", "bootId": "boot-1", "bootEnd": 43200}})"));
        }));
        ASSERT_TRUE(session().isActive());
        EXPECT_EQ(session().remainingSec, secondsUntil(local(3, 4, 17, 1)));
        TearDown();
    }
}
