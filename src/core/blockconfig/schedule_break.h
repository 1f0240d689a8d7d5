/*
 * Describes a weekly break as days, a window and a label, with a check for a given moment and a
 * JSON form.
 */
#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTimeZone>

#include "model/time_window.h"
#include "schedule/local_calendar.h"

namespace tolvane {

// A weekly pause of every rule; `days` keep the rule's invariant (distinct, 0...6, ascending).
struct ScheduleBreak {
    QString id;
    std::vector<qint64> days;
    TimeWindow window;
    QString label;

    ScheduleBreak() = default;
    ScheduleBreak(QString id, const std::vector<qint64>& days, TimeWindow window, QString label);

    bool isActive(const QDateTime& moment, const QTimeZone& zone) const;
    // Takes a moment already split into local time, so one split can serve many breaks; the
    // overload above does the split itself.
    bool isActive(LocalMoment moment) const;

    static std::optional<ScheduleBreak> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const ScheduleBreak&) const = default;
};

} // namespace tolvane
