#pragma once

#include "model/blocklist.h"
#include "model/enums.h"
#include "store/blocklist_item.h"

#include <map>
#include <vector>

#include <QList>
#include <QString>

namespace tolvane::BlocklistFilter {

// The rules of the shown tab that match the search text, in stored order (newest first). The text is
// trimmed of blanks at both ends (not of line breaks) and compared lower-cased: website rules by their
// pattern, application rules by their name, one space and their process name.
std::vector<BlocklistItem> filtered(const Blocklist& blocklist, BlocklistTab tab, const QString& query);

// Where the rules at the positions `shown` (ascending) of `before` stand in `after`: the rule of the same kind
// and id, and among the rules sharing that id the one in the same place in their order (an imported list may
// repeat an id). A rule that has gone is left out.
std::map<qsizetype, qsizetype> relocation(const std::vector<BlocklistItem>& before,
                                          const std::vector<BlocklistItem>& after, const QList<qsizetype>& shown);

// "3 项"
QString countText(std::size_t count);

} // namespace tolvane::BlocklistFilter
