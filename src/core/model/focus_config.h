#pragma once

#include "model/enums.h"

#include <optional>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// What the focus screen has chosen for the next session. No bounds are applied here.
struct FocusConfig {
    FocusMode mode = FocusMode::Pomodoro;
    qint64 pomodoroMinutes = 25;
    qint64 pomodoroBreakMinutes = 5;
    std::vector<qint64> pomodoroBreaks{5, 10, 15};
    qint64 oneoffMinutes = 45;
    std::vector<qint64> oneoffPresets{30, 60, 90, 120};
    QString theme = QStringLiteral("学习");
    ProtectionLevel protection = ProtectionLevel::Regret;

    static std::optional<FocusConfig> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const FocusConfig&) const = default;
};

} // namespace tolvane
