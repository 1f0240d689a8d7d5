#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tolvane {

// A named set of website patterns and application process names, both kept exactly as given.
struct BlockCategory {
    QString id;
    QString name;
    QStringList websites;
    QStringList apps;

    BlockCategory() = default;
    // Without an id (an empty one is an id), the id is the slug of the name.
    BlockCategory(const std::optional<QString>& id, QString name, QStringList websites = {}, QStringList apps = {});

    // Lower-case letters a to z, digits and the common CJK ideographs, every other run as one "-",
    // no "-" at either end; "category" when nothing is left.
    static QString slugify(const QString& name);

    static std::optional<BlockCategory> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const BlockCategory&) const = default;
};

} // namespace tolvane
