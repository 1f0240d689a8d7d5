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

} // namespace tolvane::test
