/*
 * Converts statistics between a JSON object and a snapshot; both readings take version and totals
 * through headOf() and differ only in how they read the event list.
 */
#include "stats/stats_snapshot.h"

#include "base/keyed_reader.h"

#include <QJsonArray>

namespace tolvane {
namespace {

// The version and the totals, read alike by both readings.
StatsSnapshot headOf(const KeyedReader& reader)
{
    StatsSnapshot snapshot;
    snapshot.version = reader.value("version", StatsSnapshot::currentVersion);
    snapshot.totals = reader.value("totals", StatTotals());
    return snapshot;
}

} // namespace

std::optional<StatsSnapshot> StatsSnapshot::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    StatsSnapshot snapshot = headOf(reader);
    snapshot.events = reader.value("events", std::vector<StatEventRecord>{});
    return snapshot;
}

// Adds to `unreadableEvents` without resetting it, so the caller sets the starting value.
std::optional<StatsSnapshot> StatsSnapshot::fromJson(const QJsonValue& json, qint64& unreadableEvents)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    StatsSnapshot snapshot = headOf(reader);
    const QJsonValue events = reader.object().value(QStringLiteral("events"));
    // A missing or null list counts as no events, with no fallback noted.
    if (events.isUndefined() || events.isNull())
        return snapshot;
    if (!events.isArray()) {
        // There are no entries to count here, so the loss is noted under the key instead of in
        // `unreadableEvents`.
        FallbackWatch::note(QStringLiteral("events"));
        return snapshot;
    }
    const QJsonArray list = events.toArray();
    snapshot.events.reserve(std::size_t(list.size()));
    // Order is kept: of five entries with two unreadable, three are appended and the count rises
    // by two.
    for (const QJsonValue& entry : list) {
        if (std::optional<StatEventRecord> event = StatEventRecord::fromJson(entry))
            snapshot.events.push_back(std::move(*event));
        else
            ++unreadableEvents;
    }
    return snapshot;
}

QJsonObject StatsSnapshot::toJson() const
{
    // Writes the version held, not currentVersion: a snapshot read as 2 is written as 2.
    return KeyedWriter().set("version", version).set("totals", totals).set("events", events).object();
}

} // namespace tolvane
