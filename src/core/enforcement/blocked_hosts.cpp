/*
 * Expands patterns into host names; the sort has to come first because std::unique drops only
 * neighbouring repeats.
 */
#include "enforcement/blocked_hosts.h"

#include "model/hosts_names.h"

#include <algorithm>

namespace tolvane::BlockedHosts {

QStringList forPatterns(const QStringList& patterns)
{
    QStringList hosts;
    for (const QString& pattern : patterns)
        hosts.append(HostsNames::forPattern(pattern));
    hosts.sort();
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    return hosts;
}

} // namespace tolvane::BlockedHosts
