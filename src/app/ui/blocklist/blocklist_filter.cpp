#include "ui/blocklist/blocklist_filter.h"

#include "base/text.h"

namespace tolvane::BlocklistFilter {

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

QString countText(std::size_t count)
{
    return QString::number(count) + QStringLiteral(" 项");
}

} // namespace tolvane::BlocklistFilter
