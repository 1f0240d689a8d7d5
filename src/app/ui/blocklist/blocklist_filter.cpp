#include "ui/blocklist/blocklist_filter.h"

#include "base/text.h"

#include <algorithm>
#include <tuple>

#include <QSet>

namespace tolvane::BlocklistFilter {
namespace {

// The kind of rule, its id, and how many rules of that kind and id come before it.
using RuleKey = std::tuple<std::size_t, QString, int>;

// The key and position of every rule among `items` whose id is one of `ids`.
std::vector<std::pair<RuleKey, qsizetype>> keysOf(const std::vector<BlocklistItem>& items, const QSet<QString>& ids)
{
    std::vector<std::pair<RuleKey, qsizetype>> keys;
    std::map<std::pair<std::size_t, QString>, int> seen;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QString& id = items[i].id();
        if (!ids.contains(id))
            continue;
        const std::size_t kind = items[i].rule.index();
        keys.push_back({{kind, id, seen[{kind, id}]++}, qsizetype(i)});
    }
    return keys;
}

} // namespace

std::vector<BlocklistItem> filtered(const Blocklist& blocklist, BlocklistTab tab, const QString& query)
{
    const QString q = trimWhitespace(query).toLower();
    std::vector<BlocklistItem> items;
    if (tab == BlocklistTab::Apps) {
        for (const AppRule& rule : blocklist.apps) {
            if (q.isEmpty() || (rule.name + u' ' + rule.processName).toLower().contains(q))
                items.push_back(BlocklistItem::app(rule));
        }
        return items;
    }
    for (const WebsiteRule& rule : blocklist.websites) {
        if (q.isEmpty() || rule.pattern.toLower().contains(q))
            items.push_back(BlocklistItem::website(rule));
    }
    return items;
}

std::map<qsizetype, qsizetype> relocation(const std::vector<BlocklistItem>& before,
                                          const std::vector<BlocklistItem>& after, const QList<qsizetype>& shown)
{
    QSet<QString> ids;
    for (qsizetype at : shown) {
        if (at >= 0 && std::size_t(at) < before.size())
            ids.insert(before[std::size_t(at)].id());
    }
    std::map<qsizetype, qsizetype> moved;
    if (ids.isEmpty())
        return moved;
    std::map<RuleKey, qsizetype> now;
    for (auto& [key, at] : keysOf(after, ids))
        now.emplace(std::move(key), at);
    for (const auto& [key, at] : keysOf(before, ids)) {
        const auto found = now.find(key);
        if (found != now.end() && std::binary_search(shown.begin(), shown.end(), at))
            moved.emplace(at, found->second);
    }
    return moved;
}

QString countText(std::size_t count)
{
    return QString::number(count) + QStringLiteral(" 项");
}

} // namespace tolvane::BlocklistFilter
