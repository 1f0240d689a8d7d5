#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// One line of a ranking of blocked hosts or applications; computed on request, never stored.
struct RankedCount {
    QString name;
    qint64 count = 0;

    const QString& id() const { return name; }

    // Both keys are required.
    static std::optional<RankedCount> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const RankedCount&) const = default;
};

} // namespace tolvane
