#pragma once

#include <QStringList>

namespace tolvane::BlockedHosts {

// The host names to write for a list of website patterns (HostsNames::forPattern of each), sorted and
// without duplicates.
QStringList forPatterns(const QStringList& patterns);

} // namespace tolvane::BlockedHosts
