#include "support/child_signal.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>

namespace tolvane::test {
namespace {

// The parent the kernel names for `pid`; 0 when there is no such process.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // After the name in parentheses (which may hold any byte): the state, then the parent.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

} // namespace

bool signalChild(qint64 pid, int signal, qint64 parent)
{
    if (pid <= 0)
        return false;
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0u));
    if (fd < 0)
        return false;
    // Asked once the pidfd holds the process: the signal reaches the process that was checked or none.
    const bool child = parentOf(pid) == (parent > 0 ? parent : qint64(::getpid()));
    const bool sent = child && ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0u) == 0;
    ::close(fd);
    return sent;
}

bool signalChild(const QProcess& process, int signal)
{
    return process.state() != QProcess::NotRunning && signalChild(process.processId(), signal);
}

} // namespace tolvane::test
