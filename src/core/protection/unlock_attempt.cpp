#include "protection/unlock_attempt.h"

#include "base/iso_date.h"
#include "base/keyed_reader.h"

namespace tolvane {

std::optional<UnlockAttempt> UnlockAttempt::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const auto id = reader.required<QString>(QStringLiteral("id"));
    const auto at = reader.required<QString>(QStringLiteral("at"));
    const auto succeeded = reader.required<bool>(QStringLiteral("succeeded"));
    const auto reason = reader.optional<QString>(QStringLiteral("reason"));
    const std::optional<QDateTime> moment = at ? parseIsoDate(*at) : std::nullopt;
    if (!id || !moment || !succeeded || !reason)
        return std::nullopt;
    return UnlockAttempt{*id, *moment, *succeeded, *reason};
}

QJsonObject UnlockAttempt::toJson() const
{
    return KeyedWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("at"), formatIsoDate(at))
        .set(QStringLiteral("succeeded"), succeeded)
        .set(QStringLiteral("reason"), reason)
        .object();
}

} // namespace tolvane
