/*
 * Holds the switches of the tamper policy, with their defaults and JSON conversion.
 */
#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>

namespace tolvane {

struct TamperPolicy {
    // These initialisers also serve as the fallbacks in fromJson().
    bool detectClockChanges = true;
    bool watchHostsFile = true;
    bool blockTaskManager = false;
    bool blockTimeChange = false;
    bool blockInstallers = false;

    static std::optional<TamperPolicy> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const TamperPolicy&) const = default;
};

} // namespace tolvane
