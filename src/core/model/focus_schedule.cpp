/*
 * Decides which user a weekly rule applies to and converts the rule to and from JSON. Both
 * conversions use the same eight keys.
 */
#include "model/focus_schedule.h"

#include "base/identifiers.h"
#include "base/keyed_reader.h"

namespace tolvane {

bool FocusSchedule::belongs(const std::optional<QString>& userName) const
{
    // This test comes first, so a rule without an owner applies even when no user name is given.
    // An owned rule needs an exact, case-sensitive match: "Anna" does not match "anna" or a
    // missing name.
    if (!user || user->isEmpty())
        return true;
    return userName && *userName == *user;
}

std::optional<FocusSchedule> FocusSchedule::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    FocusSchedule s;
    // The generator is passed as a function, not called here, so its result is no fixed default.
    s.id = reader.valueOrElse<QString>("id", newUuidText);
    s.days = reader.value("days", std::vector<qint64>{});
    s.startMin = reader.value("startMin", qint64(0));
    s.endMin = reader.value("endMin", qint64(0));
    s.label = reader.value("label", QString());
    s.protection = reader.value("protection", ProtectionLevel::Regret);
    s.enabled = reader.value("enabled", true);
    s.user = reader.value("user", std::optional<QString>());
    return s;
}

QJsonObject FocusSchedule::toJson() const
{
    return KeyedWriter()
        .set("id", id)
        .set("days", days)
        .set("startMin", startMin)
        .set("endMin", endMin)
        .set("label", label)
        .set("protection", protection)
        .set("enabled", enabled)
        .set("user", user)
        .object();
}

} // namespace tolvane
