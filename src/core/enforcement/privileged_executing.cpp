#include "enforcement/privileged_executing.h"

#include "enforcement/hosts_file.h"

namespace tolvane {

std::optional<HostsFileError> PrivilegedExecuting::applyHosts(const QStringList& hosts) {
    return HostsFile(hostsPath()).applyDirect(hosts, *this);
}

} // namespace tolvane
