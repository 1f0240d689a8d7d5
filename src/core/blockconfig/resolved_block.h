#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "blockconfig/schedule_rule.h"
#include "model/block_mode.h"
#include "model/enums.h"

namespace tolvane {

// What a block configuration asks to block at one moment. During a break everything is still listed;
// only isActive() turns false.
struct ResolvedBlock {
    QStringList websites; // sorted by code point, no repeats
    QStringList apps;     // the same
    std::vector<ScheduleRule> schedules;
    bool onBreak = false;
    BlockMode mode = BlockMode::Exit;
    ProtectionLevel protection = ProtectionLevel::None;

    ResolvedBlock() = default;
    ResolvedBlock(QStringList websites, QStringList apps, std::vector<ScheduleRule> schedules, bool onBreak,
                  BlockMode mode, ProtectionLevel protection);

    // Nothing listed, no break, `exit`, no protection.
    static ResolvedBlock inactive();

    bool isActive() const { return !schedules.empty() && !onBreak; }

    bool operator==(const ResolvedBlock&) const = default;
};

} // namespace tolvane
