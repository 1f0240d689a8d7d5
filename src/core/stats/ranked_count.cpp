/*
 * Reads and writes a ranking's line through the shared NamedCount form, with the name under
 * "name".
 */
#include "stats/ranked_count.h"

#include "base/named_count.h"

namespace tolvane {

std::optional<RankedCount> RankedCount::fromJson(const QJsonValue& json)
{
    return NamedCount::decode<RankedCount>(json, QStringLiteral("name"));
}

QJsonObject RankedCount::toJson() const
{
    return NamedCount{name, count}.toJson(QStringLiteral("name"));
}

} // namespace tolvane
