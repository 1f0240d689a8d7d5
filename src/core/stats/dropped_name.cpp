/*
 * Computes the rank by which a dropped name keeps its place in its table, and converts the name to
 * and from JSON by extending the form of a ranking's line.
 */
#include "stats/dropped_name.h"

#include "base/keyed_reader.h"
#include "base/saturating.h"
#include "stats/ranked_count.h"

namespace tolvane {

qint64 DroppedName::standing() const
{
    return Saturating::add(count, over);
}

std::optional<DroppedName> DroppedName::fromJson(const QJsonValue& json)
{
    const std::optional<RankedCount> ranked = RankedCount::fromJson(json);
    if (!ranked)
        return std::nullopt;
    // A successful RankedCount read has already settled name and count; a negative value here is
    // raised to 0, so it cannot lower the standing below the count.
    const qint64 over = KeyedReader(json.toObject()).value("over", qint64(0));
    return DroppedName{ranked->name, ranked->count, std::max<qint64>(over, 0)};
}

QJsonObject DroppedName::toJson() const
{
    KeyedWriter writer;
    writer.set("name", name).set("count", count);
    if (over > 0)
        writer.set("over", over);
    return writer.object();
}

} // namespace tolvane
