#include "stats/dropped_event_counts.h"

#include "base/keyed_reader.h"
#include "stats/ranked_count.h"
#include "stats/saturating_sum.h"
#include "stats/stats_constants.h"
#include "stats/stats_log.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tolvane {
namespace {

// The least counted name goes when there are too many; it is the furthest from the rankings' top.
void countName(std::map<QString, qint64>& tally, const QString& name, qint64 count)
{
    qint64& held = tally[name];
    held = saturatingSum(held, count);
    if (tally.size() <= DroppedEventCounts::maxNames)
        return;
    const auto least =
        std::min_element(tally.begin(), tally.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    tally.erase(least);
}

void keepNewestDays(std::map<QString, DailyBucket>& days)
{
    while (days.size() > DroppedEventCounts::maxDays)
        days.erase(days.begin());
}

std::vector<RankedCount> listed(const std::map<QString, qint64>& tally)
{
    std::vector<RankedCount> result;
    result.reserve(tally.size());
    for (const auto& [name, count] : tally)
        result.push_back({name, count});
    return result;
}

std::map<QString, qint64> tallied(const std::vector<RankedCount>& list)
{
    std::map<QString, qint64> tally;
    for (const RankedCount& entry : list) {
        if (entry.count > 0)
            countName(tally, entry.name, entry.count);
    }
    return tally;
}

} // namespace

void DroppedEventCounts::add(const StatEventRecord& event, const QTimeZone& zone)
{
    const QString key = StatsLog::dayKey(event.at, zone);
    DailyBucket& day = days.try_emplace(key, DailyBucket{key, 0, 0, 0}).first->second;
    day.events = saturatingSum(day.events, 1);
    if (StatsConstants::isBlockEvent(event.type))
        day.blocked = saturatingSum(day.blocked, 1);
    if (StatsConstants::isDurationEvent(event.type))
        day.focusMs = saturatingSum(day.focusMs, event.durationMs.value_or(0));
    keepNewestDays(days);
    if (event.type == StatEvent::SiteBlocked && event.host)
        countName(hosts, *event.host, 1);
    else if (event.type == StatEvent::AppBlocked && event.name)
        countName(apps, *event.name, 1);
}

std::optional<DroppedEventCounts> DroppedEventCounts::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    DroppedEventCounts counts;
    for (DailyBucket& day : reader.value("days", std::vector<DailyBucket>{})) {
        const QString key = day.day;
        counts.days.insert_or_assign(key, std::move(day));
    }
    keepNewestDays(counts.days);
    counts.hosts = tallied(reader.value("hosts", std::vector<RankedCount>{}));
    counts.apps = tallied(reader.value("apps", std::vector<RankedCount>{}));
    return counts;
}

QJsonObject DroppedEventCounts::toJson() const
{
    std::vector<DailyBucket> dayList;
    dayList.reserve(days.size());
    for (const auto& entry : days)
        dayList.push_back(entry.second);
    return KeyedWriter().set("days", dayList).set("hosts", listed(hosts)).set("apps", listed(apps)).object();
}

} // namespace tolvane
