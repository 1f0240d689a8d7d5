#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// A blocked host or application among the events the statistics log no longer holds. `count` is what
// was counted for it since it last came into the bounded table of names and is what the rankings show;
// `over` is what the name it pushed out stood for then, so that a name that comes often keeps its place
// against names counted as often or less (a newcomer would otherwise always be the least counted).
struct DroppedName {
    QString name;
    qint64 count = 0;
    qint64 over = 0;

    // What the name stands for when the table must let one go.
    qint64 standing() const;

    // "name" and "count" are required, as in a ranking's line (which older builds read it as); "over" is
    // left out when 0.
    static std::optional<DroppedName> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const DroppedName&) const = default;
};

} // namespace tolvane
