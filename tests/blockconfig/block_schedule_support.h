/*
 * Declares a short way to build a ScheduleRule for tests; without the last three arguments it has
 * no category, Exit and Regret.
 */
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "blockconfig/schedule_rule.h"
#include "schedule/schedule_test_support.h"

namespace tolvane::test {

ScheduleRule rule(const QString& id, const std::vector<qint64>& days, int startMin, int endMin,
                  std::optional<QString> categoryId = std::nullopt, BlockMode mode = BlockMode::Exit,
                  ProtectionLevel protection = ProtectionLevel::Regret);

} // namespace tolvane::test
