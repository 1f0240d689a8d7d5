#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

// A count under a name, as the ranking records code it: {"<nameKey>": text, "count": integer}, both
// keys required.
struct NamedCount {
    QString name;
    qint64 count = 0;

    static std::optional<NamedCount> fromJson(const QJsonValue& json, const QString& nameKey);
    QJsonObject toJson(const QString& nameKey) const;

    // A ranking record of the two, built from them in that order.
    template <class Record>
    static std::optional<Record> decode(const QJsonValue& json, const QString& nameKey)
    {
        const std::optional<NamedCount> read = fromJson(json, nameKey);
        return read ? std::optional<Record>(Record{read->name, read->count}) : std::nullopt;
    }

    bool operator==(const NamedCount&) const = default;
};

} // namespace tolvane
