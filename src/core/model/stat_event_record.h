#pragma once

#include "model/enums.h"
#include "model/stat_event.h"

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// One logged statistics event. The record applies no limits; the log trims before it makes one.
struct StatEventRecord {
    QString id;
    StatEvent type = StatEvent::SessionStart;
    QDateTime at;
    std::optional<QString> name = std::nullopt;
    std::optional<QString> host = std::nullopt;
    std::optional<QString> reason = std::nullopt;
    std::optional<FocusMode> mode = std::nullopt;
    std::optional<qint64> durationMs = std::nullopt;

    // Strict: id, type and at are required, and any member of the wrong type fails the event.
    static std::optional<StatEventRecord> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const StatEventRecord&) const = default;
};

} // namespace tolvane
