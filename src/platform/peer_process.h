#pragma once

#include <QStringList>

namespace tolvane::PeerProcess {

// Whether the process that connected to the Unix socket `fd` runs one of `executables` (paths with their
// links resolved). Told of that very process only: the process is pinned through a pidfd (the one the
// kernel took at connect where it gives one, else the pid it recorded then) and its executable is read
// while the pidfd shows it alive, so a later process given a freed pid is never taken for it. A process
// that cannot be examined runs none of them.
bool runsOneOf(int fd, const QStringList& executables);

} // namespace tolvane::PeerProcess
