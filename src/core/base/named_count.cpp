/*
 * Converts a name and its count to and from a JSON object whose name key the caller chooses.
 */
#include "base/named_count.h"

#include "base/keyed_reader.h"

namespace tolvane {

std::optional<NamedCount> NamedCount::fromJson(const QJsonValue& json, const QString& nameKey)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const auto name = reader.required<QString>(nameKey);
    const auto count = reader.required<qint64>(QStringLiteral("count"));
    // required() puts in no fallback, so one missing or unreadable member rejects the whole
    // record.
    if (!name || !count)
        return std::nullopt;
    return NamedCount{*name, *count};
}

QJsonObject NamedCount::toJson(const QString& nameKey) const
{
    return KeyedWriter().set(nameKey, name).set(QStringLiteral("count"), count).object();
}

} // namespace tolvane
