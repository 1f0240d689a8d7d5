#pragma once

#include <optional>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "blockconfig/block_category.h"
#include "blockconfig/schedule_break.h"
#include "blockconfig/schedule_rule.h"
#include "model/block_mode.h"

namespace tolvane {

// What to block and when: the block-schedule model that the resolver reads, a library facility no
// screen uses (see schedule_resolver.h). `mode` is the configuration's default mode; the resolver takes
// its mode from the active rules only.
struct BlockConfig {
    std::vector<BlockCategory> categories;
    std::vector<ScheduleRule> schedules;
    std::vector<ScheduleBreak> breaks;
    BlockMode mode = BlockMode::Exit;

    // The first category with exactly this id, or null.
    const BlockCategory* category(const QString& id) const;

    static std::optional<BlockConfig> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const BlockConfig&) const = default;
};

} // namespace tolvane
