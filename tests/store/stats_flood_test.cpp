#include "platform/app_paths.h"
#include "stats/stats_log.h"
#include "store_fixture.h"
#include "support/test_files.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace tolvane;
using test::StoreTest;

namespace {

class StatsFloodTest : public StoreTest {};

// `count` events of one kind, `daysAgo` days before now, one a second in time order.
struct Events {
    StatEvent kind;
    qint64 count;
    qint64 daysAgo;
    const char* target = ""; // the host of a site, the name of an application
    qint64 durationMs = 0;
};

struct Tiles {
    qint64 todayBlocks;
    std::vector<qint64> weekly;
    std::vector<qint64> focusMinutes;
    std::vector<TopSite> topSites;
    std::vector<TopApp> topApps;
};

void recordAll(StatsLog& log, const std::vector<Events>& groups, const QDateTime& now)
{
    for (const Events& group : groups) {
        // A flood of today ends a second before now; earlier days start at this time of day.
        const QDateTime start = group.daysAgo == 0 ? now.addSecs(-group.count) : now.addDays(-group.daysAgo);
        const QString target = QString::fromUtf8(group.target);
        for (qint64 i = 0; i < group.count; ++i) {
            StatsLog::Details details{.at = start.addSecs(i)};
            if (group.kind == StatEvent::SiteBlocked)
                details.host = target;
            if (group.kind == StatEvent::AppBlocked)
                details.name = target;
            if (group.durationMs > 0)
                details.durationMs = group.durationMs;
            log.record(group.kind, details);
        }
    }
}

} // namespace

// The log holds the newest 2,000 events; what a flood pushes out still counts on its day and in the rankings,
// also after the statistics file was written and read again.
TEST_F(StatsFloodTest, TilesChartsAndRankingsStayRightUnderAFlood)
{
    const qint64 hour = 3600000;
    struct Case {
        const char* name;
        std::vector<Events> events;
        Tiles expected;
    };
    const std::vector<Case> cases{
        {"under the capacity",
         {{StatEvent::AppBlocked, 4, 2, "QQ"}, {StatEvent::SiteBlocked, 3, 0, "a.com"}},
         {3, {0, 0, 0, 0, 4, 0, 3}, {0, 0, 0, 0, 0, 0, 0}, {{"a.com", 3}}, {{"QQ", 4}}}},
        {"six hours of focus, then a respawning program",
         {{StatEvent::SessionStart, 6, 3},
          {StatEvent::SessionEnd, 3, 3, "", hour},
          {StatEvent::ScheduleEnd, 3, 1, "", hour},
          {StatEvent::AppBlocked, 2500, 0, "game"}},
         {2500, {0, 0, 0, 0, 0, 0, 2500}, {0, 0, 0, 180, 0, 180, 0}, {}, {{"game", 2500}}}},
        {"earlier blocks and other targets",
         {{StatEvent::SiteBlocked, 30, 3, "a.com"},
          {StatEvent::AppBlocked, 20, 2, "Steam"},
          {StatEvent::SiteBlocked, 5, 1, "b.com"},
          {StatEvent::AppBlocked, 2500, 0, "QQ"}},
         {2500,
          {0, 0, 0, 30, 20, 5, 2500},
          {0, 0, 0, 0, 0, 0, 0},
          {{"a.com", 30}, {"b.com", 5}},
          {{"QQ", 2500}, {"Steam", 20}}}},
        {"a flood over two days",
         {{StatEvent::AppBlocked, 1500, 1, "QQ"}, {StatEvent::SiteBlocked, 1500, 0, "a.com"}},
         {1500, {0, 0, 0, 0, 0, 1500, 1500}, {0, 0, 0, 0, 0, 0, 0}, {{"a.com", 1500}}, {{"QQ", 1500}}}},
        {"a week older than the chart",
         {{StatEvent::SiteBlocked, 10, 8, "old.com"}, {StatEvent::AppBlocked, 2500, 0, "QQ"}},
         {2500, {0, 0, 0, 0, 0, 0, 2500}, {0, 0, 0, 0, 0, 0, 0}, {{"old.com", 10}}, {{"QQ", 2500}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QTimeZone zone("Europe/Berlin");
        StatsLog recorded(2000, zone);
        recordAll(recorded, c.events, timers.now());
        ASSERT_FALSE(recorded.save(AppPaths::statsFile()));
        const StatsLog log = StatsLog::load(AppPaths::statsFile(), zone);
        auto store = makeStore();
        store->applyStats(log);
        const Stats& stats = store->state().stats;
        EXPECT_EQ(stats.todayBlocks, c.expected.todayBlocks);
        EXPECT_EQ(stats.weekly, c.expected.weekly);
        EXPECT_EQ(stats.focusMinutes, c.expected.focusMinutes);
        EXPECT_EQ(stats.topSites, c.expected.topSites);
        EXPECT_EQ(stats.topApps, c.expected.topApps);
    }
}

// A build that does not know the counts beside the events reads the file as it always did.
TEST_F(StatsFloodTest, TheFileStaysASnapshotForEveryReader)
{
    StatsLog log(2000, QTimeZone("Europe/Berlin"));
    recordAll(log, {{StatEvent::SiteBlocked, 30, 3, "a.com"}, {StatEvent::AppBlocked, 2500, 0, "QQ"}}, timers.now());
    ASSERT_FALSE(log.save(AppPaths::statsFile()));
    const QJsonObject json = QJsonDocument::fromJson(test::readBytes(AppPaths::statsFile())).object();
    const std::optional<StatsSnapshot> snapshot = StatsSnapshot::fromJson(json);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->version, 1);
    EXPECT_EQ(snapshot->events.size(), 2000u);
    EXPECT_EQ(snapshot->totals.blocked, 2530);
    EXPECT_EQ(*snapshot, log.snapshot());
    EXPECT_TRUE(json.contains(QStringLiteral("dropped")));
}
