/*
 * Converts a tamper event to and from JSON, with its time as ISO date text. Reading is all or
 * nothing: one field that fails to read, or a date that does not parse, refuses the whole event.
 */
#include "protection/tamper_event.h"

#include "base/iso_date.h"
#include "base/keyed_reader.h"

namespace tolvane {

std::optional<TamperEvent> TamperEvent::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const auto id = reader.required<QString>(QStringLiteral("id"));
    const auto type = reader.required<TamperType>(QStringLiteral("type"));
    const auto at = reader.required<QString>(QStringLiteral("at"));
    const auto detail = reader.optional<QString>(QStringLiteral("detail"));
    // The text is parsed only if it was read; dereferencing an empty optional would be undefined
    // behaviour.
    const std::optional<QDateTime> moment = at ? parseIsoDate(*at) : std::nullopt;
    if (!id || !type || !moment || !detail)
        return std::nullopt;
    return TamperEvent{*id, *type, *moment, *detail};
}

QJsonObject TamperEvent::toJson() const
{
    return KeyedWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("type"), type)
        .set(QStringLiteral("at"), formatIsoDate(at))
        .set(QStringLiteral("detail"), detail)
        .object();
}

} // namespace tolvane
