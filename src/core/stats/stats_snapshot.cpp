#include "stats/stats_snapshot.h"

#include "base/keyed_reader.h"

namespace tolvane {

std::optional<StatsSnapshot> StatsSnapshot::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    StatsSnapshot snapshot;
    snapshot.version = reader.value("version", currentVersion);
    snapshot.totals = reader.value("totals", StatTotals());
    snapshot.events = reader.value("events", std::vector<StatEventRecord>{});
    return snapshot;
}

QJsonObject StatsSnapshot::toJson() const
{
    return KeyedWriter().set("version", version).set("totals", totals).set("events", events).object();
}

} // namespace tolvane
