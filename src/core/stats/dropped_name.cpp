#include "stats/dropped_name.h"

#include "base/keyed_reader.h"
#include "stats/saturating_sum.h"

namespace tolvane {

qint64 DroppedName::standing() const
{
    return saturatingSum(count, over);
}

std::optional<DroppedName> DroppedName::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const auto name = reader.required<QString>("name");
    const auto count = reader.required<qint64>("count");
    if (!name || !count)
        return std::nullopt;
    return DroppedName{*name, *count, std::max<qint64>(reader.value("over", qint64(0)), 0)};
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
