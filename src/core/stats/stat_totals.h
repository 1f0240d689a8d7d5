#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>

namespace tolvane {

// The all-time counters; they outlive the events the log drops.
struct StatTotals {
    qint64 blocked = 0;
    qint64 focusMs = 0;
    qint64 sessions = 0; // session ends only, not schedule ends
    qint64 tamper = 0;
    qint64 unlockFailed = 0;
    qint64 unlockSucceeded = 0;

    qint64 focusMinutes() const { return focusMs / 60000; }

    // Each counter is read on its own: a missing or unreadable one is 0.
    static std::optional<StatTotals> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const StatTotals&) const = default;
};

} // namespace tolvane
