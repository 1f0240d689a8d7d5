/*
 * Makes website and app rules, converts them and the list that holds them to and from JSON, and
 * derives from the list the patterns, process names and exceptions. Rules made by create and rules
 * read from JSON differ in their ids: the first take a letter and the creation time, the second
 * keep the stored id or get a new UUID. The derived lists are built anew at each call, so a
 * caller's copy does not follow later changes.
 */
#include "model/blocklist.h"

#include "base/identifiers.h"
#include "base/keyed_reader.h"

namespace tolvane {

WebsiteRule WebsiteRule::create(const QString& pattern, RuleType type, std::optional<QString> group, bool enabled,
                                qint64 hits, QStringList exceptions)
{
    return WebsiteRule{creationId('w'), pattern, type, std::move(group), enabled, hits, std::move(exceptions)};
}

std::optional<WebsiteRule> WebsiteRule::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    WebsiteRule rule;
    // A rule stored without an id gets a different one at each reading until it is saved with it.
    rule.id = reader.valueOrElse<QString>("id", newUuidText);
    rule.pattern = reader.value("pattern", QString());
    rule.type = reader.value("type", RuleType::Domain);
    rule.group = reader.value("group", std::optional<QString>());
    rule.enabled = reader.value("enabled", true);
    rule.hits = reader.value("hits", qint64(0));
    rule.exceptions = reader.value("exceptions", QStringList());
    return rule;
}

QJsonObject WebsiteRule::toJson() const
{
    KeyedWriter writer;
    writeMembers(writer);
    return writer.object();
}

AppRule AppRule::create(const QString& name, const QString& processName, std::optional<QString> group, bool enabled,
                        qint64 hits)
{
    return AppRule{creationId('a'), name, processName, std::move(group), enabled, hits};
}

std::optional<AppRule> AppRule::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    AppRule rule;
    rule.id = reader.valueOrElse<QString>("id", newUuidText);
    rule.name = reader.value("name", QString());
    rule.processName = reader.value("processName", QString());
    rule.group = reader.value("group", std::optional<QString>());
    rule.enabled = reader.value("enabled", true);
    rule.hits = reader.value("hits", qint64(0));
    return rule;
}

QJsonObject AppRule::toJson() const
{
    KeyedWriter writer;
    writeMembers(writer);
    return writer.object();
}

QStringList Blocklist::defaultGroups()
{
    return {QStringLiteral("工作"), QStringLiteral("学习"), QStringLiteral("睡前")};
}

QStringList Blocklist::enabledPatterns() const
{
    // Duplicates stay, and so does an empty pattern, which a stored rule without one gets.
    QStringList patterns;
    for (const WebsiteRule& rule : websites) {
        if (rule.enabled)
            patterns.append(rule.pattern);
    }
    return patterns;
}

QStringList Blocklist::enabledProcessNames() const
{
    QStringList names;
    for (const AppRule& rule : apps) {
        if (rule.enabled)
            names.append(rule.processName);
    }
    return names;
}

std::map<QString, QStringList> Blocklist::exceptionsByPattern() const
{
    std::map<QString, QStringList> result;
    for (const WebsiteRule& rule : websites) {
        // A rule without exceptions is skipped, so it does not clear those of an earlier rule:
        // with exceptions on the first of two rules for one pattern and none on the second, the
        // first's remain.
        if (!rule.exceptions.isEmpty())
            result[rule.pattern] = rule.exceptions;
    }
    return result;
}

std::optional<Blocklist> Blocklist::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    Blocklist list;
    // An object without "groups" gets none, while AppState::fromJson gives the three default
    // groups when the whole block list is absent.
    list.groups = reader.value("groups", QStringList());
    list.websites = reader.value("websites", std::vector<WebsiteRule>{});
    list.apps = reader.value("apps", std::vector<AppRule>{});
    return list;
}

QJsonObject Blocklist::toJson() const
{
    return KeyedWriter().set("groups", groups).set("websites", websites).set("apps", apps).object();
}

} // namespace tolvane
