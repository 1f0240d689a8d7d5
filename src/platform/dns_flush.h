#pragma once

#include <optional>

#include <QString>

namespace tolvane::DnsFlush {

// The command that empties the system's DNS cache after the hosts file changed: systemd-resolved's
// "resolvectl flush-caches" when that program is installed; none where there is no cache to flush.
std::optional<QString> command();

} // namespace tolvane::DnsFlush
