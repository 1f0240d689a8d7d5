#include "platform/app_paths.h"
#include "stats/stats_log.h"
#include "store_fixture.h"
#include "transfer/transfer.h"

#include <QFile>

using namespace tolvane;
using test::StoreTest;

namespace {

class ImportTest : public StoreTest {};

ExportBundle bundleOf(const AppState& state, const StatsLog* log = nullptr)
{
    return Transfer::make(state, log, TransferSections::all());
}

} // namespace

TEST_F(ImportTest, ApplyStatsBuildsTheSummary)
{
    auto store = makeStore();
    StatsLog log(2000, QTimeZone("Europe/Berlin"));
    for (int i = 0; i < 3; ++i)
        log.record(StatEvent::SiteBlocked, {.host = QStringLiteral("a.com"), .at = timers.now()});
    for (int i = 0; i < 4; ++i)
        log.record(StatEvent::AppBlocked, {.name = QStringLiteral("QQ"), .at = timers.now().addDays(-2)});
    for (int i = 0; i < 3; ++i)
        log.record(StatEvent::UnlockFailed, {.at = timers.now()});
    store->applyStats(log);
    const Stats& stats = store->state().stats;
    EXPECT_EQ(stats.todayBlocks, 3);
    EXPECT_EQ(stats.todaySavedMin, 2);
    EXPECT_EQ(stats.blockRate, 70);
    EXPECT_EQ(stats.weekly, (std::vector<qint64>{0, 0, 0, 0, 4, 0, 3}));
    ASSERT_EQ(stats.topSites.size(), 1u);
    EXPECT_EQ(stats.topSites[0].count, 3);
    EXPECT_EQ(stats.topApps.at(0).name, QStringLiteral("QQ"));

    store->applyStats(StatsLog());
    EXPECT_EQ(store->state().stats.blockRate, 0);
}

TEST_F(ImportTest, ImportIsRefusedDuringASession)
{
    auto store = makeStore();
    AppState other;
    other.settings.forcedFocus = false;
    other.blocklist.websites.clear();
    store->startFocus(600, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Strict);
    const AppState before = store->state();
    const auto result = store->importBundle(bundleOf(other));
    ASSERT_TRUE(std::holds_alternative<TransferError>(result));
    EXPECT_EQ(std::get<TransferError>(result), TransferError::sessionActive());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("专注进行中，无法导入配置")));
    EXPECT_TRUE(store->state() == before);
}

TEST_F(ImportTest, ImportWithStatisticsRewritesTheStatisticsFile)
{
    auto store = makeStore();
    StatsLog local(2000, QTimeZone("Europe/Berlin"));
    store->setStatsLog(&local);
    AppState other = AppState::seeded();
    other.themes = {QStringLiteral("导入")};
    StatsLog imported;
    imported.record(StatEvent::SiteBlocked, {.host = QStringLiteral("b.com"), .at = timers.now()});
    const auto result = store->importBundle(bundleOf(other, &imported));
    ASSERT_TRUE(std::holds_alternative<std::vector<TransferSection>>(result));
    const auto& sections = std::get<std::vector<TransferSection>>(result);
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections.back(), TransferSection::Stats);
    EXPECT_EQ(store->state().blocklist.websites.size(), other.blocklist.websites.size());
    EXPECT_EQ(local.recordedCount(), 1);
    EXPECT_EQ(store->state().stats.todayBlocks, 1);
    EXPECT_TRUE(QFile::exists(AppPaths::statsFile()));
}
