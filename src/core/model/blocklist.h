#pragma once

#include "model/enums.h"

#include <map>
#include <optional>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tolvane {

struct WebsiteRule {
    QString id;
    QString pattern;
    RuleType type = RuleType::Domain;
    std::optional<QString> group;
    bool enabled = true;
    qint64 hits = 0;
    QStringList exceptions;

    // A rule made in the screens: the id is "w" and the creation time in milliseconds.
    static WebsiteRule create(const QString& pattern, RuleType type, std::optional<QString> group = std::nullopt,
                              bool enabled = true, qint64 hits = 0, QStringList exceptions = {});

    static std::optional<WebsiteRule> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    // The members of its JSON form, for a KeyedWriter or a KeyedTextWriter.
    template <class Writer>
    void writeMembers(Writer& writer) const
    {
        writer.set("id", id)
            .set("pattern", pattern)
            .set("type", type)
            .set("group", group)
            .set("enabled", enabled)
            .set("hits", hits)
            .set("exceptions", exceptions);
    }

    bool operator==(const WebsiteRule&) const = default;
};

struct AppRule {
    QString id;
    QString name;
    QString processName;
    std::optional<QString> group;
    bool enabled = true;
    qint64 hits = 0;

    // A rule made in the screens: the id is "a" and the creation time in milliseconds.
    static AppRule create(const QString& name, const QString& processName, std::optional<QString> group = std::nullopt,
                          bool enabled = true, qint64 hits = 0);

    static std::optional<AppRule> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    // The members of its JSON form, for a KeyedWriter or a KeyedTextWriter.
    template <class Writer>
    void writeMembers(Writer& writer) const
    {
        writer.set("id", id)
            .set("name", name)
            .set("processName", processName)
            .set("group", group)
            .set("enabled", enabled)
            .set("hits", hits);
    }

    bool operator==(const AppRule&) const = default;
};

struct Blocklist {
    QStringList groups = defaultGroups();
    std::vector<WebsiteRule> websites;
    std::vector<AppRule> apps;

    static QStringList defaultGroups();

    // Patterns of the enabled website rules and process names of the enabled application rules, in
    // list order, as stored.
    QStringList enabledPatterns() const;
    QStringList enabledProcessNames() const;
    // Every website rule with exceptions, enabled or not; a later rule with the same pattern wins.
    std::map<QString, QStringList> exceptionsByPattern() const;

    static std::optional<Blocklist> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const Blocklist&) const = default;
};

} // namespace tolvane
