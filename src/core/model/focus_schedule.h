#pragma once

#include "model/enums.h"
#include "model/time_window.h"

#include <optional>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// A weekly rule that starts a focus session by itself. Values are stored as given: days are not
// sorted or checked, minutes are wrapped only when a window is built from them.
struct FocusSchedule {
    QString id;
    std::vector<qint64> days; // 0 = Sunday ... 6 = Saturday
    qint64 startMin = 0;
    qint64 endMin = 0;
    QString label;
    ProtectionLevel protection = ProtectionLevel::Regret;
    bool enabled = true;
    std::optional<QString> user; // none or empty: every user

    TimeWindow window() const { return TimeWindow(startMin, endMin); }
    bool belongs(const std::optional<QString>& userName) const;

    static std::optional<FocusSchedule> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const FocusSchedule&) const = default;
};

} // namespace tolvane
