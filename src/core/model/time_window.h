#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// A daily window of minutes after midnight, half-open. An end before the start runs past midnight;
// an end equal to the start is the whole day.
struct TimeWindow {
    qint64 startMin = 0;
    qint64 endMin = 0;

    TimeWindow() = default;
    // Both minutes are wrapped into 0...1439.
    TimeWindow(qint64 start, qint64 end);
    // Keeps the numbers as they are (a decoded window is not wrapped either).
    static TimeWindow unwrapped(qint64 start, qint64 end);

    static qint64 clamp(qint64 minute);

    bool isAllDay() const { return startMin == endMin; }
    bool isOvernight() const { return endMin < startMin; }
    qint64 durationMinutes() const;
    std::vector<std::pair<qint64, qint64>> intervals() const;
    bool contains(qint64 minuteOfDay) const;
    bool overlaps(const TimeWindow& other) const;
    QString description() const;

    static std::optional<TimeWindow> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const TimeWindow&) const = default;
};

} // namespace tolvane
