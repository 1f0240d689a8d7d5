#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include "blockconfig/block_config.h"
#include "blockconfig/resolved_block.h"
#include "blockconfig/schedule_break.h"
#include "blockconfig/schedule_rule.h"
#include "model/enums.h"

// A facility of the core library alone, as is all of blockconfig/: no screen, service or executable calls
// it, and no file stores a block configuration. The weekly focus schedules that sessions start from are
// another thing (model/focus_schedule.h, schedule/).
//
// Answers what a block configuration blocks at a moment and when that changes. Weekdays and times of
// day are those of `zone` (the Gregorian calendar there); nothing reads the clock. A rule without a user
// belongs to everyone, one with a user only to exactly that user name. Moments returned are expressed in
// `zone`. Pure functions: safe on any thread.
namespace tolvane::ScheduleResolver {

struct Opening {
    ScheduleRule rule;
    QDateTime at;

    bool operator==(const Opening&) const = default;
};

// In the order of the configuration.
std::vector<ScheduleRule> activeSchedules(const BlockConfig& config, const QDateTime& moment,
                                          const std::optional<QString>& user, const QTimeZone& zone);
std::vector<ScheduleBreak> activeBreaks(const BlockConfig& config, const QDateTime& moment, const QTimeZone& zone);
ResolvedBlock resolve(const BlockConfig& config, const QDateTime& moment, const std::optional<QString>& user,
                      const QTimeZone& zone);

// none 0, regret 1, strict 2.
int strictness(ProtectionLevel level);

// The first probe, at whole minutes after `from` within eight days, at which the resolved block turns on
// or off or a different list of rules (by id) is active.
std::optional<QDateTime> nextChange(const BlockConfig& config, const QDateTime& from,
                                    const std::optional<QString>& user, const QTimeZone& zone);
// The enabled rule of the user that starts soonest after `from`; the first in the list on a tie.
std::optional<Opening> nextOpening(const BlockConfig& config, const QDateTime& from, const std::optional<QString>& user,
                                   const QTimeZone& zone);
// The rule's next start strictly after `after` within the next eight local days, whether it is enabled
// or not. The start is the local wall-clock time on that day, so a clock change does not shift it.
std::optional<QDateTime> nextStart(const ScheduleRule& rule, const QDateTime& after, const QTimeZone& zone);

} // namespace tolvane::ScheduleResolver
