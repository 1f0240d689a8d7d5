/*
 * Finds categories by id and carries the whole configuration to and from JSON, with an empty list
 * or the Exit mode as the fallback for a part that is not there.
 */
#include "blockconfig/block_config.h"

#include "base/keyed_reader.h"

namespace tolvane {

const BlockCategory* BlockConfig::category(const QString& id) const
{
    for (const BlockCategory& candidate : categories) {
        // The pointer leads into categories itself, so it holds only until that vector is changed
        // or the configuration goes away.
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

std::optional<BlockConfig> BlockConfig::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    BlockConfig config;
    config.categories = reader.value("categories", std::vector<BlockCategory>{});
    config.schedules = reader.value("schedules", std::vector<ScheduleRule>{});
    config.breaks = reader.value("breaks", std::vector<ScheduleBreak>{});
    config.mode = reader.value("mode", BlockMode::Exit);
    return config;
}

QJsonObject BlockConfig::toJson() const
{
    return KeyedWriter()
        .set("categories", categories)
        .set("schedules", schedules)
        .set("breaks", breaks)
        .set("mode", mode)
        .object();
}

} // namespace tolvane
