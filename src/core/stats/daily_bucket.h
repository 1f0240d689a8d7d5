#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// The statistics of one calendar day; computed on request, never stored.
struct DailyBucket {
    QString day; // "YYYY-MM-DD" in the log's time zone
    qint64 blocked = 0;
    qint64 focusMs = 0;
    qint64 events = 0;

    const QString& id() const { return day; }
    qint64 focusMinutes() const { return focusMs / 60000; }

    // Every key is required.
    static std::optional<DailyBucket> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const DailyBucket&) const = default;
};

} // namespace tolvane
