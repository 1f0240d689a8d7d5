/*
 * Turns a day's statistics into a JSON object and back, refusing a value that lacks one of the
 * four keys, so a day is read whole or not at all.
 */
#include "stats/daily_bucket.h"

#include "base/keyed_reader.h"

namespace tolvane {

std::optional<DailyBucket> DailyBucket::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const auto day = reader.required<QString>("day");
    const auto blocked = reader.required<qint64>("blocked");
    const auto focusMs = reader.required<qint64>("focusMs");
    const auto events = reader.required<qint64>("events");
    // Tests that each value was read, not that it is nonzero: a day with 0 blocked is accepted.
    if (!day || !blocked || !focusMs || !events)
        return std::nullopt;
    return DailyBucket{*day, *blocked, *focusMs, *events};
}

QJsonObject DailyBucket::toJson() const
{
    return KeyedWriter().set("day", day).set("blocked", blocked).set("focusMs", focusMs).set("events", events).object();
}

} // namespace tolvane
