/*
 * Passes its arguments straight to ScheduleRule, leaving one text argument empty; the category id
 * is moved, not copied again.
 */
#include "blockconfig/block_schedule_support.h"

#include <utility>

namespace tolvane::test {

ScheduleRule rule(const QString& id, const std::vector<qint64>& days, int startMin, int endMin,
                  std::optional<QString> categoryId, BlockMode mode, ProtectionLevel protection)
{
    return ScheduleRule(id, days, TimeWindow(startMin, endMin), QString(), std::move(categoryId), mode, protection);
}

} // namespace tolvane::test
