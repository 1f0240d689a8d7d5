#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// The unlock password's salt and hash as one record; both members are required when reading.
struct Credentials {
    QString salt;
    QString hash;

    static std::optional<Credentials> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const Credentials&) const = default;
};

} // namespace tolvane
