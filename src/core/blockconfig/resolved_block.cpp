/*
 * Builds resolved blocks by moving the lists in; the inactive one is default-constructed, so the
 * struct's field initialisers decide what it contains.
 */
#include "blockconfig/resolved_block.h"

#include <utility>

namespace tolvane {

ResolvedBlock::ResolvedBlock(QStringList websites, QStringList apps, std::vector<ScheduleRule> schedules, bool onBreak,
                             BlockMode mode, ProtectionLevel protection)
    : websites(std::move(websites))
    , apps(std::move(apps))
    , schedules(std::move(schedules))
    , onBreak(onBreak)
    , mode(mode)
    , protection(protection)
{
}

ResolvedBlock ResolvedBlock::inactive()
{
    return {};
}

} // namespace tolvane
