#pragma once

#include "protection/tamper_type.h"

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

struct TamperEvent {
    QString id;
    TamperType type = TamperType::ClockChange;
    QDateTime at;
    std::optional<QString> detail;

    // Strict: "id", "type" and "at" must be present and valid.
    static std::optional<TamperEvent> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const TamperEvent&) const = default;
};

} // namespace tolvane
