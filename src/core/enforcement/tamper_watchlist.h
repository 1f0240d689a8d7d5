#pragma once

#include "enforcement/process_entry.h"
#include "model/tamper_policy.h"

#include <optional>

#include <QStringList>

namespace tolvane::TamperWatchlist {

// Tools that could undo a session, in three groups that the tamper policy switches on. Each group lists
// the names of the desktop's own programs after the originally listed ones. Package-manager back-ends
// (dpkg, apt, rpm, packagekitd) are never listed: killing one in the middle of a transaction breaks
// the system.
QStringList taskManagers();
QStringList timeSettings();
QStringList installers();

// The switched-on groups, in the order task managers, time settings, installers.
QStringList watchlist(const TamperPolicy& policy);
// The strict test: the name, without regard to case, is the process's whole executable name or the whole
// name of the file or script it runs (where the file is not known, the kernel's name of the process).
bool isTool(const ProcessEntry& entry, const QString& name);
// The first name for which isTool holds.
std::optional<QString> tool(const ProcessEntry& entry, const QStringList& names);

} // namespace tolvane::TamperWatchlist
