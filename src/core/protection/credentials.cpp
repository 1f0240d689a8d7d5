/*
 * Turns the salt and hash into a JSON object with the keys "salt" and "hash" and back. Reading
 * gives no value unless the input is an object from which both texts can be read, so half a record
 * never reaches the caller.
 */
#include "protection/credentials.h"

#include "base/keyed_reader.h"

namespace tolvane {

std::optional<Credentials> Credentials::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    std::optional<QString> salt = reader.required<QString>(QStringLiteral("salt"));
    std::optional<QString> hash = reader.required<QString>(QStringLiteral("hash"));
    if (!salt || !hash)
        return std::nullopt;
    return Credentials{std::move(*salt), std::move(*hash)};
}

QJsonObject Credentials::toJson() const
{
    return KeyedWriter().set(QStringLiteral("salt"), salt).set(QStringLiteral("hash"), hash).object();
}

} // namespace tolvane
