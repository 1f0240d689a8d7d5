#include "stats/ranked_count.h"

#include "base/keyed_reader.h"

namespace tolvane {

std::optional<RankedCount> RankedCount::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const auto name = reader.required<QString>("name");
    const auto count = reader.required<qint64>("count");
    if (!name || !count)
        return std::nullopt;
    return RankedCount{*name, *count};
}

QJsonObject RankedCount::toJson() const
{
    return KeyedWriter().set("name", name).set("count", count).object();
}

} // namespace tolvane
