/*
 * Works out which rules of a tab match a search, and where rows already on screen belong after the
 * rules or the search change. Results are positions in the tab's own vector, not copies of rules:
 * `matching` produces them, while `itemAt` and `idAt` turn them back into a rule or its id. A
 * position holds for the blocklist and tab it was computed from, and it is indexed without a
 * bounds check, so callers check it against `sizeOf` first if the blocklist may have changed.
 */
#include "ui/blocklist/blocklist_filter.h"

#include "base/text.h"

#include <algorithm>

#include <QHash>

namespace tolvane::BlocklistFilter {
namespace {

// Compares two yes/no answers, so a website rule on the websites tab gives false == false and
// counts as belonging.
bool isOf(const BlocklistItem& item, BlocklistTab tab)
{
    return std::holds_alternative<AppRule>(item.rule) == (tab == BlocklistTab::Apps);
}

} // namespace

std::vector<qsizetype> matching(const Blocklist& blocklist, BlocklistTab tab, const QString& query)
{
    const QString q = trimWhitespace(query).toLower();
    std::vector<qsizetype> positions;
    positions.reserve(std::size_t(sizeOf(blocklist, tab)));
    if (tab == BlocklistTab::Apps) {
        for (std::size_t i = 0; i < blocklist.apps.size(); ++i) {
            const AppRule& rule = blocklist.apps[i];
            if (q.isEmpty() || (rule.name + u' ' + rule.processName).toLower().contains(q))
                positions.push_back(qsizetype(i));
        }
        return positions;
    }
    for (std::size_t i = 0; i < blocklist.websites.size(); ++i) {
        // A pattern already in lower case is not copied.
        if (q.isEmpty() || blocklist.websites[i].pattern.toLower().contains(q))
            positions.push_back(qsizetype(i));
    }
    return positions;
}

BlocklistItem itemAt(const Blocklist& blocklist, BlocklistTab tab, qsizetype position)
{
    return tab == BlocklistTab::Apps ? BlocklistItem::app(blocklist.apps[std::size_t(position)])
                                     : BlocklistItem::website(blocklist.websites[std::size_t(position)]);
}

const QString& idAt(const Blocklist& blocklist, BlocklistTab tab, qsizetype position)
{
    return tab == BlocklistTab::Apps ? blocklist.apps[std::size_t(position)].id
                                     : blocklist.websites[std::size_t(position)].id;
}

qsizetype sizeOf(const Blocklist& blocklist, BlocklistTab tab)
{
    return qsizetype(tab == BlocklistTab::Apps ? blocklist.apps.size() : blocklist.websites.size());
}

std::map<qsizetype, qsizetype> relocation(const std::vector<std::pair<qsizetype, BlocklistItem>>& shown,
                                          const Blocklist& blocklist, BlocklistTab tab,
                                          const std::vector<qsizetype>& matching)
{
    std::map<qsizetype, qsizetype> moved;
    // Most changes leave each shown rule where it was (a switch, a session's tick): nothing to look for.
    const bool inPlace = std::all_of(shown.begin(), shown.end(), [&](const auto& row) {
        const auto& [index, item] = row;
        return isOf(item, tab) && index >= 0 && std::size_t(index) < matching.size() &&
               idAt(blocklist, tab, matching[std::size_t(index)]) == item.id();
    });
    // With no rows at all this is true as well, and the result is an empty map.
    if (inPlace) {
        for (const auto& [index, item] : shown)
            moved.emplace(index, index);
        return moved;
    }
    // Keyed by the ids on screen, so the pass over all matches stores places for those rules
    // alone.
    QHash<QString, std::vector<qsizetype>> places;
    for (const auto& [index, item] : shown) {
        if (isOf(item, tab))
            places.insert(item.id(), {});
    }
    if (places.isEmpty())
        return moved;
    // Walking upwards leaves each list of places sorted, which the binary search below depends on.
    for (std::size_t i = 0; i < matching.size(); ++i) {
        if (const auto found = places.find(idAt(blocklist, tab, matching[i])); found != places.end())
            found->push_back(qsizetype(i));
    }
    for (const auto& [index, item] : shown) {
        const auto found = places.constFind(item.id());
        if (found == places.constEnd() || found->empty())
            continue;
        const std::vector<qsizetype>& at = *found;
        // Finds the first place at or after the old row, then weighs it against the one before.
        // With places 2 and 7 and old row 4, the search stops at 7, but 4 - 2 is less than 7 - 4,
        // so 2 wins. On a tie, such as row 5 between 3 and 7, the later place is kept. Past the
        // last place, the last one is taken.
        auto nearest = std::lower_bound(at.begin(), at.end(), index);
        if (nearest == at.end() || (nearest != at.begin() && index - *std::prev(nearest) < *nearest - index))
            nearest = std::prev(nearest);
        moved.emplace(index, *nearest);
    }
    return moved;
}

QString countText(std::size_t count)
{
    return QString::number(count) + QStringLiteral(" 项");
}

} // namespace tolvane::BlocklistFilter
