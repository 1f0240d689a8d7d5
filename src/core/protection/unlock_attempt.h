#pragma once

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// One submission of an unlock challenge. Never written by the system; it reads strictly.
struct UnlockAttempt {
    QString id;
    QDateTime at;
    bool succeeded = false;
    // "password" or "text" for a failure; none for a success.
    std::optional<QString> reason;

    static std::optional<UnlockAttempt> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const UnlockAttempt&) const = default;
};

} // namespace tolvane
