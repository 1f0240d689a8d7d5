// Blocklist editing, block events and the block wall of the store.
#include "store/state_store.h"

#include "base/text.h"
#include "model/format.h"

#include <algorithm>
#include <cmath>

#include <QSet>

namespace tolvane {
namespace {

constexpr std::size_t maxRecentBlocks = 20;

template <class Rule>
Rule* findById(std::vector<Rule>& rules, const QString& id)
{
    auto it = std::find_if(rules.begin(), rules.end(), [&](const Rule& rule) { return rule.id == id; });
    return it == rules.end() ? nullptr : &*it;
}

} // namespace

void StateStore::addBlocklistItem(const BlocklistItem& item)
{
    mutate([&](AppState& s) {
        if (const auto* site = std::get_if<WebsiteRule>(&item.rule))
            s.blocklist.websites.insert(s.blocklist.websites.begin(), *site);
        else
            s.blocklist.apps.insert(s.blocklist.apps.begin(), std::get<AppRule>(item.rule));
    });
    showToast(QStringLiteral("已添加黑名单规则"));
}

void StateStore::addBlocklistWebsites(const QStringList& patterns)
{
    QSet<QString> existing;
    for (const WebsiteRule& rule : m_state.blocklist.websites)
        existing.insert(rule.pattern);
    QStringList kept;
    for (const QString& pattern : patterns) {
        if (!existing.contains(pattern))
            kept.append(pattern);
    }
    if (kept.isEmpty()) {
        showToast(QStringLiteral("所选网站已在黑名单中"));
        return;
    }
    const qint64 ms = now().toMSecsSinceEpoch();
    std::vector<WebsiteRule> rules;
    for (qsizetype i = 0; i < kept.size(); ++i)
        rules.push_back(
            {QStringLiteral("w%1-%2").arg(ms).arg(i), kept.at(i), RuleType::Domain, std::nullopt, true, 0, {}});
    mutate([&](AppState& s) { s.blocklist.websites.insert(s.blocklist.websites.begin(), rules.begin(), rules.end()); });
    showToast(QStringLiteral("已添加 %1 个网站").arg(kept.size()));
}

void StateStore::toggleBlocklistItem(BlocklistTab tab, const QString& id)
{
    mutate([&](AppState& s) {
        if (tab == BlocklistTab::Websites) {
            if (WebsiteRule* rule = findById(s.blocklist.websites, id))
                rule->enabled = !rule->enabled;
        } else if (AppRule* rule = findById(s.blocklist.apps, id)) {
            rule->enabled = !rule->enabled;
        }
    });
}

void StateStore::removeBlocklistItem(BlocklistTab tab, const QString& id)
{
    mutate([&](AppState& s) {
        if (tab == BlocklistTab::Websites)
            std::erase_if(s.blocklist.websites, [&](const WebsiteRule& rule) { return rule.id == id; });
        else
            std::erase_if(s.blocklist.apps, [&](const AppRule& rule) { return rule.id == id; });
    });
    showToast(QStringLiteral("已删除规则"));
}

void StateStore::addBlocklistException(const QString& id, const QString& exception)
{
    const QString trimmed = trimWhitespace(exception);
    if (trimmed.isEmpty())
        return;
    mutate([&](AppState& s) {
        WebsiteRule* rule = findById(s.blocklist.websites, id);
        if (rule && !rule->exceptions.contains(trimmed))
            rule->exceptions.append(trimmed);
    });
}

void StateStore::removeBlocklistException(const QString& id, const QString& exception)
{
    mutate([&](AppState& s) {
        if (WebsiteRule* rule = findById(s.blocklist.websites, id))
            rule->exceptions.removeAll(exception);
    });
}

QStringList StateStore::enabledWebsitePatterns() const
{
    QStringList patterns;
    for (const WebsiteRule& rule : m_state.blocklist.websites) {
        if (rule.enabled)
            patterns.append(rule.pattern);
    }
    return patterns;
}

std::map<QString, QStringList> StateStore::websiteExceptions() const
{
    std::map<QString, QStringList> result;
    for (const WebsiteRule& rule : m_state.blocklist.websites) {
        if (!rule.exceptions.isEmpty())
            result[rule.pattern] = rule.exceptions;
    }
    return result;
}

QStringList StateStore::enabledAppProcesses() const
{
    QStringList names;
    for (const AppRule& rule : m_state.blocklist.apps) {
        if (rule.enabled)
            names.append(rule.processName);
    }
    return names;
}

void StateStore::recordBlock(const QString& label, BlockKind kind)
{
    const QString time = Format::timeOfDay(now(), m_zone);
    mutate([&](AppState& s) {
        if (kind == BlockKind::Website) {
            auto it = std::find_if(s.blocklist.websites.begin(), s.blocklist.websites.end(),
                                   [&](const WebsiteRule& rule) { return rule.pattern == label; });
            if (it != s.blocklist.websites.end())
                ++it->hits;
        } else {
            auto it = std::find_if(s.blocklist.apps.begin(), s.blocklist.apps.end(), [&](const AppRule& rule) {
                return rule.processName == label || rule.name == label;
            });
            if (it != s.blocklist.apps.end())
                ++it->hits;
        }
        s.recentBlocks.insert(s.recentBlocks.begin(), RecentBlock::create(label, kind, time));
        if (s.recentBlocks.size() > maxRecentBlocks)
            s.recentBlocks.resize(maxRecentBlocks);
    });
}

void StateStore::openWall(const QString& label, BlockKind kind)
{
    m_wall = WallPayload{label, kind};
    Q_EMIT wallChanged();
}

void StateStore::closeWall()
{
    m_wall.reset();
    Q_EMIT wallChanged();
}

qint64 StateStore::savedMinutes(qint64 blocked)
{
    return qint64(std::llround(double(blocked) * 0.5));
}

} // namespace tolvane
