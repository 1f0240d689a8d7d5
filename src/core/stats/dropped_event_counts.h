#pragma once

#include "model/stat_event_record.h"
#include "stats/daily_bucket.h"
#include "stats/dropped_name.h"

#include <map>
#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTimeZone>

namespace tolvane {

// What the events a log no longer holds still count for: the days they fell on and the rankings of
// blocked hosts and applications (the all-time totals count them already). A flood of events that
// pushes the rest out of the log leaves the week's figures and the rankings as they were.
struct DroppedEventCounts {
    // Only the newest days and the most counted names are kept: the summary asks for a week and five.
    static constexpr std::size_t maxDays = 31;
    static constexpr std::size_t maxNames = 500;

    std::map<QString, DailyBucket> days; // by day key, in the log's time zone when the event left
    // By name. Once a table is full, a name not in it takes the place of the one that stands for least.
    std::map<QString, DroppedName> hosts;
    std::map<QString, DroppedName> apps;
    // The time of the latest event counted here: every dropped event happened then or before. Without
    // their ids this is what tells an event already counted (an import of an earlier export of the same
    // statistics brings them back) from one never seen.
    std::optional<QDateTime> through;

    bool isEmpty() const { return days.empty() && hosts.empty() && apps.empty() && !through; }
    // Whether the event may be one of those counted here.
    bool mayHold(const StatEventRecord& event) const { return through && event.at <= *through; }
    // Counts an event that leaves the log, as the log's day buckets and rankings would have.
    void add(const StatEventRecord& event, const QTimeZone& zone);

    // Read tolerantly, as the statistics file's other members: an unreadable part reads as empty.
    static std::optional<DroppedEventCounts> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const DroppedEventCounts&) const = default;
};

} // namespace tolvane
