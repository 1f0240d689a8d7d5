#include "platform/instance_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>

#include "platform/system_error.h"

namespace tolvane {
namespace {

QString openFailure(int error)
{
    switch (error) {
    case ELOOP:
        return QStringLiteral("it is a symbolic link");
    case EISDIR:
        return QStringLiteral("it is a folder");
    case ENXIO:
        return QStringLiteral("it is a socket or a device");
    default:
        return QStringLiteral("it cannot be opened: ") + systemError(error);
    }
}

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(1024 * 1024);
}

// "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10952875 0 EOF": the pid and the file (device numbers in
// hexadecimal, the inode in decimal) of one flock. A waiter's line has "->" after the number.
qint64 flockHolder(const QByteArray& locks, quint64 device, quint64 inode)
{
    const QByteArray file = QByteArray::number(major(device), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor(device), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(inode);
    for (const QByteArray& line : locks.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[5] == file)
            return fields[4].toLongLong();
    }
    return 0;
}

// The lock file's descriptor, or -1 with errno set. A lock needs no write access: a file the user made
// read-only, or one on a read-only mount, is locked through a descriptor for reading. A file that is not
// there and cannot be created is told by why it cannot be created.
int openLockFile(const QString& path)
{
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | flags, 0600);
    if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS))
        return fd;
    const int refused = errno;
    const int readOnly = ::open(name.constData(), O_RDONLY | flags);
    if (readOnly < 0 && errno == ENOENT)
        errno = refused;
    return readOnly;
}

} // namespace

InstanceLock::InstanceLock(QString path)
    : m_path(std::move(path))
{
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

InstanceLock::State InstanceLock::acquire()
{
    if (m_fd >= 0)
        return State::Held;
    m_detail.clear();
    const int fd = openLockFile(m_path);
    if (fd < 0) {
        m_detail = openFailure(errno);
        return State::Unusable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        m_detail = QStringLiteral("it is not a regular file");
        return State::Unusable;
    }
    // A file another user put there could be held by that user for as long as they like.
    if (status.st_uid != ::geteuid()) {
        ::close(fd);
        m_detail = QStringLiteral("it belongs to another user (uid %1)").arg(status.st_uid);
        return State::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            m_busyDevice = status.st_dev;
            m_busyInode = status.st_ino;
            return State::Busy;
        }
        m_detail = QStringLiteral("it cannot be locked: ") + systemError(error);
        return State::Unusable;
    }
    m_fd = fd;
    return State::Held;
}

QString InstanceLock::holder() const
{
    const qint64 pid = flockHolder(readSmallFile(QStringLiteral("/proc/locks")), m_busyDevice, m_busyInode);
    if (pid <= 0)
        return {};
    const QString name = QString::fromLocal8Bit(readSmallFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed());
    return name.isEmpty() ? QStringLiteral("pid %1").arg(pid) : QStringLiteral("pid %1 (%2)").arg(pid).arg(name);
}

} // namespace tolvane
