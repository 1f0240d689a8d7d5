#pragma once

#include "model/blocklist.h"
#include "model/enums.h"
#include "store/blocklist_item.h"

#include <map>
#include <utility>
#include <vector>

#include <QString>

namespace tolvane::BlocklistFilter {

// The positions in the shown tab's list of the rules that match the search text, in stored order (newest
// first). The text is trimmed of blanks at both ends (not of line breaks) and compared lower-cased: website
// rules by their pattern, application rules by their name, one space and their process name.
std::vector<qsizetype> matching(const Blocklist& blocklist, BlocklistTab tab, const QString& query);

// The rule at a position of the tab's list, and its id.
BlocklistItem itemAt(const Blocklist& blocklist, BlocklistTab tab, qsizetype position);
const QString& idAt(const Blocklist& blocklist, BlocklistTab tab, qsizetype position);
qsizetype sizeOf(const Blocklist& blocklist, BlocklistTab tab);

// Where the rules that rows show (each by its row's index) stand now among `matching` of the tab: the rule of
// the same kind and id, the one nearest to its old row where an imported list repeats the id. A rule that is
// no longer among them is left out.
std::map<qsizetype, qsizetype> relocation(const std::vector<std::pair<qsizetype, BlocklistItem>>& shown,
                                          const Blocklist& blocklist, BlocklistTab tab,
                                          const std::vector<qsizetype>& matching);

// "3 项"
QString countText(std::size_t count);

} // namespace tolvane::BlocklistFilter
