/*
 * Converts the notification switches and the interval between blocked notices to and from JSON.
 * Loading gives every event an entry but leaves the interval as read; only normalized() clamps it,
 * so code that relies on the bounds has to call that first.
 */
#include "model/notify_policy.h"

#include "base/keyed_reader.h"

#include <algorithm>

namespace tolvane {

QString label(NotifyEvent event)
{
    switch (event) {
    case NotifyEvent::SessionStart:
        return QStringLiteral("专注开始");
    case NotifyEvent::SessionEnd:
        return QStringLiteral("专注结束");
    case NotifyEvent::Blocked:
        return QStringLiteral("拦截提醒");
    case NotifyEvent::Tamper:
        return QStringLiteral("异常提醒");
    case NotifyEvent::UnlockFailed:
        return QStringLiteral("解锁失败");
    }
    // Reached only by a value outside the enum; without a default case the compiler can warn about
    // an enumerator left out above.
    return {};
}

bool NotifyPolicy::isOn(NotifyEvent event) const
{
    const auto it = events.find(event);
    return it == events.end() || it->second;
}

NotifyPolicy NotifyPolicy::normalized() const
{
    NotifyPolicy result;
    result.enabled = enabled;
    // An interval of 0 becomes 1 and one of 7200 becomes 3600.
    result.blockedInterval =
        std::min(std::max(blockedInterval, NotifyConstants::minBlockedInterval), NotifyConstants::maxBlockedInterval);
    // Runs over the enum rather than the map, so missing events get an explicit entry. Equality
    // compares the maps, where a missing entry and a true one differ although isOn() treats them
    // alike.
    for (const NotifyEvent event : allCases<NotifyEvent>())
        result.events[event] = isOn(event);
    return result;
}

std::optional<NotifyPolicy> NotifyPolicy::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    NotifyPolicy policy;
    policy.enabled = reader.value("enabled", true);
    policy.blockedInterval = reader.value("blockedInterval", NotifyConstants::defaultBlockedInterval);
    const auto stored = reader.value("events", std::map<QString, bool>{});
    // Stored names that match no event are dropped, and events not stored are on: {"blocked":
    // false} turns off Blocked alone.
    for (const NotifyEvent event : allCases<NotifyEvent>()) {
        const auto it = stored.find(storedValue(event));
        policy.events[event] = it == stored.end() || it->second;
    }
    return policy;
}

QJsonObject NotifyPolicy::toJson() const
{
    QJsonObject eventsJson;
    // An event without an entry is left out, and fromJson() reads it back as on.
    for (const auto& [event, on] : events)
        eventsJson.insert(storedValue(event), on);
    return KeyedWriter()
        .set("enabled", enabled)
        .set("blockedInterval", blockedInterval)
        .setJson("events", eventsJson)
        .object();
}

} // namespace tolvane
