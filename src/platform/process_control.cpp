#include "platform/process_control.h"

#include <cerrno>
#include <csignal>
#include <limits>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QByteArrayList>
#include <QFile>

namespace tolvane {
namespace {

QByteArray readProcFile(qint64 pid, const char* name)
{
    // Without waiting for a lease the process's owner may hold on it (see the process table's reads).
    const QByteArray path = "/proc/" + QByteArray::number(pid) + '/' + name;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return file.readAll();
}

std::optional<quint64> startTimeOf(qint64 pid)
{
    // The command name in parentheses may hold spaces and ")": the fields start after the last one.
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QByteArrayList fields = stat.mid(close + 1).simplified().split(' ');
    // Field 22 of the line is the start time; the list begins with field 3.
    constexpr qsizetype startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex)
        return std::nullopt;
    bool ok = false;
    const quint64 value = fields[startTimeIndex].toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

std::optional<quint32> realUidOf(qint64 pid)
{
    const QByteArray status = readProcFile(pid, "status");
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        const QByteArrayList ids = line.mid(4).simplified().split(' ');
        bool ok = false;
        const quint32 uid = ids.value(0).toUInt(&ok);
        return ok ? std::optional<quint32>(uid) : std::nullopt;
    }
    return std::nullopt;
}

int signalNumber(ProcessSignal signal)
{
    return signal == ProcessSignal::Kill ? SIGKILL : SIGTERM;
}

} // namespace

std::shared_ptr<ProcessHandle> ProcessHandle::open(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<qint32>::max())
        return nullptr;
    const long fd = ::syscall(SYS_pidfd_open, pid_t(pid), 0u);
    if (fd < 0)
        return nullptr;
    return std::shared_ptr<ProcessHandle>(new ProcessHandle(pid, int(fd)));
}

ProcessHandle::ProcessHandle(qint64 pid, int fd)
    : m_pid(pid)
    , m_fd(fd)
{
}

ProcessHandle::~ProcessHandle()
{
    ::close(m_fd);
}

std::optional<ProcessStamp> ProcessHandle::stamp() const
{
    const std::optional<quint32> uid = realUidOf(m_pid);
    const std::optional<quint64> start = startTimeOf(m_pid);
    // Read before the liveness check: a process still alive afterwards is the one the files described.
    if (!uid || !start || !isAlive())
        return std::nullopt;
    return ProcessStamp{*uid, *start};
}

bool ProcessHandle::isAlive() const
{
    // A process that may not be signalled still exists.
    return ::syscall(SYS_pidfd_send_signal, m_fd, 0, nullptr, 0u) == 0 || errno == EPERM;
}

bool ProcessHandle::send(ProcessSignal signal) const
{
    return ::syscall(SYS_pidfd_send_signal, m_fd, signalNumber(signal), nullptr, 0u) == 0;
}

qint64 ownProcessId()
{
    return qint64(::getpid());
}

qint64 ownSessionLeader()
{
    return qint64(::getsid(0));
}

quint32 ownUserId()
{
    return quint32(::getuid());
}

} // namespace tolvane
