/*
 * Folds events leaving the statistics log into bounded tables: a bucket per day, and a tally each
 * for blocked hosts and blocked applications. Each event passes through add, which also moves the
 * latest time forward; the tables are cut back to their limits as they grow. Reading a file goes
 * through the same limiting helpers, so a longer list in the file is reduced on the way in.
 */
#include "stats/dropped_event_counts.h"

#include "base/iso_date.h"
#include "base/keyed_reader.h"
#include "base/saturating.h"
#include "stats/stats_constants.h"
#include "stats/stats_log.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tolvane {
namespace {

// A name that is not yet in a full table takes the place of the one that stands for least, and its
// standing: so a name that comes often is counted (a newcomer at 1 would be the least counted of all,
// every time), while what the rankings show is only what was counted for it.
void countName(std::map<QString, DroppedName>& tally, const QString& name, qint64 count, qint64 over = 0)
{
    // For a name already in the table the passed standing is ignored and only its count grows.
    auto found = tally.find(name);
    if (found == tally.end()) {
        if (tally.size() >= DroppedEventCounts::maxNames) {
            const auto least = std::min_element(tally.begin(), tally.end(), [](const auto& a, const auto& b) {
                return a.second.standing() < b.second.standing();
            });
            // With a full table whose least name has count 3 and over 2, a new name enters with
            // over 5 and count 1: it stands for 6 but is shown as 1. This must be read before the
            // erase, which ends the iterator. The larger value wins because a name from a file
            // brings its own.
            over = std::max(over, least->second.standing());
            tally.erase(least);
        }
        found = tally.emplace(name, DroppedName{name, 0, over}).first;
    }
    found->second.count = Saturating::add(found->second.count, count);
}

void keepNewestDays(std::map<QString, DailyBucket>& days)
{
    // Keys are written year first with padded numbers, so the map's first key is the oldest day.
    while (days.size() > DroppedEventCounts::maxDays)
        days.erase(days.begin());
}

std::vector<DroppedName> listed(const std::map<QString, DroppedName>& tally)
{
    std::vector<DroppedName> result;
    result.reserve(tally.size());
    for (const auto& entry : tally)
        result.push_back(entry.second);
    return result;
}

std::map<QString, DroppedName> tallied(const std::vector<DroppedName>& list)
{
    // Entries pass through countName one by one, so a name listed twice has its counts summed and
    // names beyond the limit push others out. Counts of 0 or less are skipped and take no place.
    std::map<QString, DroppedName> tally;
    for (const DroppedName& entry : list) {
        if (entry.count > 0)
            countName(tally, entry.name, entry.count, entry.over);
    }
    return tally;
}

} // namespace

void DroppedEventCounts::add(const StatEventRecord& event, const QTimeZone& zone)
{
    if (!through || event.at > *through)
        through = event.at;
    const QString key = StatsLog::dayKey(event.at, zone);
    DailyBucket& day = days.try_emplace(key, DailyBucket{key, 0, 0, 0}).first->second;
    day.events = Saturating::add(day.events, 1);
    if (StatsConstants::isBlockEvent(event.type))
        day.blocked = Saturating::add(day.blocked, 1);
    if (StatsConstants::isDurationEvent(event.type))
        day.focusMs = Saturating::add(day.focusMs, event.durationMs.value_or(0));
    // Runs after counting, since a day older than the 31 held is added and removed again here. The
    // reference to the day's bucket may be dead from this point on.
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
        // A day listed twice keeps the last entry. The key is copied first because the bucket is
        // moved away.
        counts.days.insert_or_assign(key, std::move(day));
    }
    keepNewestDays(counts.days);
    counts.hosts = tallied(reader.value("hosts", std::vector<DroppedName>{}));
    counts.apps = tallied(reader.value("apps", std::vector<DroppedName>{}));
    counts.through = parseIsoDate(reader.value("through", QString()));
    return counts;
}

QJsonObject DroppedEventCounts::toJson() const
{
    std::vector<DailyBucket> dayList;
    dayList.reserve(days.size());
    for (const auto& entry : days)
        dayList.push_back(entry.second);
    KeyedWriter writer;
    writer.set("days", dayList).set("hosts", listed(hosts)).set("apps", listed(apps));
    if (through)
        writer.set("through", formatIsoDate(*through));
    return writer.object();
}

} // namespace tolvane
