#pragma once

#include <optional>

#include <QStringList>

namespace tolvane::UserGroups {

// The names of every group the user belongs to (its primary group and the supplementary ones); no value
// when the user has no account entry or the lookup fails.
std::optional<QStringList> groupNames(qint64 uid);

} // namespace tolvane::UserGroups
