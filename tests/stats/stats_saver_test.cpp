// The statistics file follows the log within a delay, whatever the pace of the events.
#include "stats/stats_saver.h"

#include "log/log.h"
#include "stats/stats_log.h"
#include "support/manual_timers.h"
#include "support/temp_home.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>

namespace tolvane {
namespace {

using namespace std::chrono_literals;

class StatsSaverTest : public testing::Test {
protected:
    StatsSaverTest()
    {
        log.onChanged = [this] { saver.changed(); };
    }

    // The events the file holds now, or -1 when there is none.
    qint64 savedEvents() const
    {
        if (!QFile::exists(path))
            return -1;
        return StatsLog::fromJson(test::readBytes(path)).recordedCount();
    }

    test::TempHome home;
    QString path = home.file(QStringLiteral("Tolvane/stats.json"));
    test::ManualTimers timers;
    StatsLog log;
    Log messages{std::nullopt};
    StatsSaver saver{log, path, timers, &messages};
};

// Within a second of the event, as docs/data-files.md says: not before.
TEST_F(StatsSaverTest, ARecordedEventReachesTheFileAfterTheDelay)
{
    log.record(StatEvent::SessionStart, {.name = QStringLiteral("写作")});
    EXPECT_EQ(savedEvents(), -1);
    timers.advance(999ms);
    EXPECT_EQ(savedEvents(), -1);
    timers.advance(1ms);
    EXPECT_EQ(savedEvents(), 1);
    EXPECT_FALSE(saver.isPending());
}

// Each change, a merge and a reset included, is written; one more write covers a burst of them.
TEST_F(StatsSaverTest, EveryKindOfChangeIsWritten)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        qint64 expected;
    };
    StatsLog other;
    other.record(StatEvent::AppBlocked, {.name = QStringLiteral("游戏")});
    other.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.example")});
    const std::vector<Case> cases = {
        {"a record", [&] { log.record(StatEvent::Tamper, {.reason = QStringLiteral("时钟被修改")}); }, 1},
        {"a merge", [&] { log.merge(other.snapshot()); }, 3},
        {"a reset", [&] { log.reset(); }, 0},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(saver.isPending()) << c.name;
        timers.advance(StatsSaver::delay);
        EXPECT_EQ(savedEvents(), c.expected) << c.name;
    }
}

// Events closer together than the delay, for far longer than it, still reach the file one delay after
// the first of them.
TEST_F(StatsSaverTest, AStreamOfEventsCannotPutTheWriteOff)
{
    qint64 recorded = 0;
    for (auto elapsed = 0ms; elapsed < 10 * StatsSaver::delay; elapsed += StatsSaver::delay / 4) {
        log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.example")});
        ++recorded;
        timers.advance(StatsSaver::delay / 4);
        EXPECT_GE(savedEvents(), recorded - 4) << recorded;
    }
}

TEST_F(StatsSaverTest, SavingNowTakesThePendingWriteWithIt)
{
    log.record(StatEvent::SessionStart);
    saver.save();
    EXPECT_EQ(savedEvents(), 1);
    EXPECT_FALSE(saver.isPending());
    EXPECT_EQ(timers.activeCount(), 0);
}

// A file that cannot be written (a folder in its place, a full disk) is said in the log once while it
// stays so, tried again at every change, and said again at the quit, whose write was the last chance.
TEST_F(StatsSaverTest, AFailedWriteIsLoggedAndTriedAgainAtTheNextChange)
{
    const auto errors = [&](const QString& message) {
        const std::vector<LogEntry> entries = messages.recent();
        return std::count_if(entries.begin(), entries.end(), [&](const LogEntry& entry) {
            return entry.level == LogLevel::Error && entry.message == message;
        });
    };
    const QString failed = QStringLiteral("could not save the statistics");
    ASSERT_TRUE(QDir().mkpath(path));
    log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.example")});
    timers.advance(StatsSaver::delay);
    EXPECT_EQ(errors(failed), 1);
    log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.example")});
    EXPECT_TRUE(saver.isPending());
    timers.advance(StatsSaver::delay);
    EXPECT_EQ(errors(failed), 1); // the same error again is not said again

    ASSERT_TRUE(QDir(path).removeRecursively());
    log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.example")});
    timers.advance(StatsSaver::delay);
    EXPECT_EQ(savedEvents(), 3);

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    log.record(StatEvent::Tamper);
    saver.saveAtQuit();
    EXPECT_EQ(errors(failed), 2); // failing again after a success is said again
    EXPECT_EQ(errors(QStringLiteral("quitting with statistics that could not be saved: what was counted since "
                                    "the last save is lost")),
              1);
    EXPECT_FALSE(saver.isPending());
}

TEST_F(StatsSaverTest, AQuitThatSavesSaysNothing)
{
    log.record(StatEvent::SessionStart);
    saver.saveAtQuit();
    EXPECT_EQ(savedEvents(), 1);
    EXPECT_TRUE(messages.recent().empty());
}

} // namespace
} // namespace tolvane
