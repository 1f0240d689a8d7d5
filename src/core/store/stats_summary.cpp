/*
 * Condenses the event log into the figures the state carries: seven daily buckets, today's blocks
 * and saved minutes, the five top sites and apps, and a block rate over the log's totals.
 */
#include "store/stats_summary.h"

#include "stats/stats_log.h"
#include "store/state_store.h"

#include <cmath>

namespace tolvane {

Stats statsSummary(const StatsLog& log, const QDateTime& at)
{
    const std::vector<DailyBucket> daily = log.daily(7, at);
    const StatsLog::TopBlocked top = log.topBlocked(5);
    const StatTotals& totals = log.allTotals();
    Stats stats;
    stats.weekly.clear();
    stats.focusMinutes.clear();
    for (const DailyBucket& bucket : daily) {
        stats.weekly.push_back(bucket.blocked);
        stats.focusMinutes.push_back(bucket.focusMinutes());
    }
    stats.todayBlocks = daily.empty() ? 0 : daily.back().blocked;
    stats.todaySavedMin = StateStore::savedMinutes(stats.todayBlocks);
    for (const RankedCount& host : top.hosts)
        stats.topSites.push_back({host.name, host.count});
    for (const RankedCount& app : top.apps)
        stats.topApps.push_back({app.name, app.count});
    const double sum = double(totals.blocked) + double(totals.unlockFailed);
    // With no events there is nothing to divide by, so the rate is 0; 3 blocked and 1 failed
    // unlock give 75.
    stats.blockRate = sum < 1 ? 0 : qint64(std::llround(100.0 * double(totals.blocked) / sum));
    return stats;
}

} // namespace tolvane
