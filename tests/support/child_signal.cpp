/*
 * Signals go out through a pidfd, which pins one process, and only after /proc has named the
 * expected parent for it. Stopping a child adds a wait until the kernel reports each of its
 * threads stopped. The QProcess overloads check the process state and pass the pid on.
 */
#include "support/child_signal.h"

#include <csignal>

#include <sys/syscall.h>
#include <unistd.h>

#include <QProcess>

#include "support/proc_stat.h"
#include "support/process_wait.h"

namespace tolvane::test {

bool signalChild(qint64 pid, int signal, qint64 parent)
{
    if (pid <= 0)
        return false;
    // A reaped child fails here, unless its pid has been taken again, which the parent check below
    // then catches.
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0u));
    if (fd < 0)
        return false;
    // Asked once the pidfd holds the process: the signal reaches the process that was checked or none.
    const bool child = procStatFields(pid).value(1).toLongLong() == (parent > 0 ? parent : qint64(::getpid()));
    const bool sent = child && ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0u) == 0;
    ::close(fd);
    return sent;
}

bool signalChild(const QProcess& process, int signal)
{
    return process.state() != QProcess::NotRunning && signalChild(process.processId(), signal);
}

bool stopChild(qint64 pid, int limitMs)
{
    return signalChild(pid, SIGSTOP) && waitForProcess([&] { return allThreadsStopped(pid); }, limitMs);
}

bool stopChild(const QProcess& process, int limitMs)
{
    return process.state() != QProcess::NotRunning && stopChild(process.processId(), limitMs);
}

} // namespace tolvane::test
