#pragma once

#include "model/blocklist.h"
#include "model/enums.h"
#include "store/blocklist_item.h"

#include <vector>

#include <QString>

namespace tolvane::BlocklistFilter {

// The rules of the shown tab that match the search text, in stored order (newest first). The text is
// trimmed of blanks at both ends (not of line breaks) and compared lower-cased: website rules by their
// pattern, application rules by their name, one space and their process name.
std::vector<BlocklistItem> filtered(const Blocklist& blocklist, BlocklistTab tab, const QString& query);

// "3 项"
QString countText(std::size_t count);

} // namespace tolvane::BlocklistFilter
