#include "platform/peer_process.h"

#include <cerrno>
#include <climits>

#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

namespace tolvane::PeerProcess {
namespace {

// SO_PEERPIDFD (Linux 6.5); older kernels refuse the option.
constexpr int peerPidfdOption = 77;

QString executableOf(qint64 pid)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || length >= ssize_t(sizeof target))
        return {};
    return QFile::decodeName(QByteArray(target, qsizetype(length)));
}

// The pid a pidfd stands for, from its "Pid:" line; 0 or below once the process has ended.
qint64 pidOf(int pidfd)
{
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(pidfd));
    if (!info.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (line.startsWith("Pid:"))
            return line.mid(4).trimmed().toLongLong();
    }
    return 0;
}

// The pidfd of the connecting process: taken by the kernel at connect, or, where the kernel takes none,
// opened on the pid it recorded then; -1 when that process is gone.
int pinnedPeer(int fd, qint64 pid)
{
    int pidfd = -1;
    socklen_t length = sizeof pidfd;
    if (::getsockopt(fd, SOL_SOCKET, peerPidfdOption, &pidfd, &length) == 0) {
        if (length == sizeof pidfd && pidfd >= 0 && pidOf(pidfd) == pid)
            return pidfd;
        if (pidfd >= 0)
            ::close(pidfd);
        return -1;
    }
    // Only a kernel without the option is asked by pid: one that has it and fails says the process is gone,
    // and its pid may be another's by now.
    if (errno != ENOPROTOOPT)
        return -1;
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0u));
}

bool isAlive(int pidfd)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, 0, nullptr, 0u) == 0 || errno == EPERM;
}

} // namespace

bool runsOneOf(int fd, const QStringList& executables)
{
    if (executables.isEmpty())
        return false;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials ||
        credentials.pid <= 0)
        return false;
    // A first look by pid alone can only say no wrongly for a process already gone; most peers end here.
    if (!executables.contains(executableOf(credentials.pid)))
        return false;
    const int pidfd = pinnedPeer(fd, credentials.pid);
    if (pidfd < 0)
        return false;
    // Read while pinned: alive afterwards, the process the link described is the pinned one.
    const bool runs = executables.contains(executableOf(credentials.pid)) && isAlive(pidfd);
    ::close(pidfd);
    return runs;
}

} // namespace tolvane::PeerProcess
