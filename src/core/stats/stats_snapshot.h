#pragma once

#include "model/stat_event_record.h"
#include "stats/stat_totals.h"

#include <optional>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>

namespace tolvane {

// The whole content of the statistics file, and the statistics section of an export.
struct StatsSnapshot {
    static constexpr qint64 currentVersion = 1;

    qint64 version = currentVersion;
    StatTotals totals;
    std::vector<StatEventRecord> events; // the first recorded first

    // Fails only for a value that is not an object. The version is not looked at; unreadable totals
    // read as zeros, and one unreadable event empties the whole event list.
    static std::optional<StatsSnapshot> fromJson(const QJsonValue& json);
    // As an import reads it: each event on its own, those that cannot be read left out and counted in
    // `unreadableEvents`, the rest as fromJson() reads it.
    static std::optional<StatsSnapshot> fromJson(const QJsonValue& json, qint64& unreadableEvents);
    QJsonObject toJson() const;

    bool operator==(const StatsSnapshot&) const = default;
};

} // namespace tolvane
