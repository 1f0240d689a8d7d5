#pragma once

#include <QtGlobal>

class QProcess;

namespace tolvane::test {

// Sends `signal` to `pid` only while it is a child of `parent` (of this process when 0), and says whether
// it was sent. A pid of 0 or below would reach a whole process group, the test runner's with it, and a
// reaped one may already name another program.
bool signalChild(qint64 pid, int signal, qint64 parent = 0);
// The same for the process `process` started, while it runs.
bool signalChild(const QProcess& process, int signal);

// Stops the child `pid` with SIGSTOP and says whether every thread of it stopped within the limit; only
// then does it take no connection and read nothing.
bool stopChild(qint64 pid, int limitMs = 10000);
bool stopChild(const QProcess& process, int limitMs = 10000);

} // namespace tolvane::test
