/*
 * Gives executors their defaults: HostsFile applies the block to the executor's own path, with the
 * executor passed in, and DnsFlush names the flush command.
 */
#include "enforcement/privileged_executing.h"

#include "enforcement/hosts_file.h"
#include "platform/dns_flush.h"

namespace tolvane {

std::optional<HostsFileError> PrivilegedExecuting::applyHosts(const QStringList& hosts)
{
    return HostsFile(hostsPath()).applyDirect(hosts, *this);
}

std::optional<QString> PrivilegedExecuting::dnsFlushCommand() const
{
    return DnsFlush::command();
}

} // namespace tolvane
