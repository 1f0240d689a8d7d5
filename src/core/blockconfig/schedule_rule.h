#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTimeZone>

#include "model/block_mode.h"
#include "model/enums.h"
#include "model/time_window.h"
#include "schedule/local_calendar.h"

namespace tolvane {

// A weekly window in which a category (or, without one, every category) is blocked. `days` are the
// weekdays the window starts on (0 = Sunday), distinct and ascending; code that assigns them directly
// keeps to that.
struct ScheduleRule {
    QString id;
    std::vector<qint64> days;
    TimeWindow window;
    QString label;
    std::optional<QString> categoryId; // none: every category
    BlockMode mode = BlockMode::Exit;
    ProtectionLevel protection = ProtectionLevel::Regret;
    bool enabled = true;
    std::optional<QString> user; // none: every user

    ScheduleRule() = default;
    ScheduleRule(QString id, const std::vector<qint64>& days, TimeWindow window, QString label,
                 std::optional<QString> categoryId = std::nullopt, BlockMode mode = BlockMode::Exit,
                 ProtectionLevel protection = ProtectionLevel::Regret, bool enabled = true,
                 std::optional<QString> user = std::nullopt);

    // Each number reduced into 0...6 (7 is Sunday, -1 Saturday), without repeats, ascending.
    static std::vector<qint64> normalizeDays(const std::vector<qint64>& days);

    bool fires(qint64 weekday) const;
    bool isActive(const QDateTime& moment, const QTimeZone& zone) const;
    bool isActive(LocalMoment moment) const;
    // "每天", "工作日", "周末", or the day names joined by spaces.
    QString daysDescription() const;

    static std::optional<ScheduleRule> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const ScheduleRule&) const = default;
};

} // namespace tolvane
