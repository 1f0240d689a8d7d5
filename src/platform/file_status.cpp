#include "platform/file_status.h"

#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace tolvane::FileStatus {
namespace {

bool trustedOwner(const struct stat& info, qint64 ownerUid)
{
    return info.st_uid == 0 || qint64(info.st_uid) == ownerUid;
}

// Writable by nobody outside root and the owner; a group of root's own counts as root.
bool closedToOthers(const struct stat& info)
{
    const bool groupWrites = (info.st_mode & S_IWGRP) && info.st_gid != 0;
    return !groupWrites && !(info.st_mode & S_IWOTH);
}

bool folderHoldsItsEntries(const struct stat& info, qint64 ownerUid)
{
    if (!S_ISDIR(info.st_mode) || !trustedOwner(info, ownerUid))
        return false;
    // In a sticky folder only an entry's owner (or the folder's) may rename or remove it.
    return closedToOthers(info) || ((info.st_mode & S_ISVTX) && info.st_uid == 0);
}

} // namespace

std::optional<Ownership> ownership(const QString& path)
{
    struct stat info {};
    if (::lstat(path.toUtf8().constData(), &info) != 0)
        return std::nullopt;
    return Ownership{qint64(info.st_uid), unsigned(info.st_mode & 07777)};
}

std::optional<Stamp> stamp(const QString& path)
{
    struct stat info {};
    if (::stat(path.toUtf8().constData(), &info) != 0)
        return std::nullopt;
    const auto ns = [](const timespec& time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; };
    return Stamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), ns(info.st_mtim), ns(info.st_ctim)};
}

bool isMountPoint(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct statx item {};
    if (::statx(AT_FDCWD, native.constData(), 0, STATX_INO, &item) != 0)
        return false;
    if (item.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (item.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // Kernels before 5.8 do not report it; a bind mount from another file system still shows in the device.
    struct statx folder {};
    const QByteArray parent = QFile::encodeName(QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath());
    return ::statx(AT_FDCWD, parent.constData(), 0, STATX_INO, &folder) == 0 &&
           (folder.stx_dev_major != item.stx_dev_major || folder.stx_dev_minor != item.stx_dev_minor);
}

bool isUnreplaceable(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct statx item {};
    if (::statx(AT_FDCWD, native.constData(), 0, STATX_INO, &item) != 0)
        return false;
    return (item.stx_attributes & item.stx_attributes_mask & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0;
}

std::optional<QString> protectedFile(const QString& path, qint64 ownerUid)
{
    const QByteArray given = path.toUtf8();
    // The file itself must not be a link: the resolved path below would hide that.
    struct stat own {};
    if (::lstat(given.constData(), &own) != 0 || !S_ISREG(own.st_mode))
        return std::nullopt;
    char resolved[PATH_MAX];
    if (!::realpath(given.constData(), resolved))
        return std::nullopt;

    // Walk down from the root without following any link, each step relative to the folder checked last.
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return std::nullopt;
    struct stat info {};
    bool trusted = ::fstat(folder, &info) == 0 && folderHoldsItsEntries(info, ownerUid);
    const QList<QByteArray> components = QByteArray(resolved).split('/');
    for (qsizetype index = 0; trusted && index < components.size(); ++index) {
        const QByteArray& name = components[index];
        if (name.isEmpty())
            continue;
        const bool last = index == components.size() - 1;
        const int next = ::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC | (last ? 0 : O_DIRECTORY));
        ::close(folder);
        folder = next;
        if (folder < 0 || ::fstat(folder, &info) != 0) {
            trusted = false;
            break;
        }
        trusted = last ? S_ISREG(info.st_mode) && trustedOwner(info, ownerUid) && closedToOthers(info)
                       : folderHoldsItsEntries(info, ownerUid);
    }
    if (folder >= 0)
        ::close(folder);
    if (!trusted)
        return std::nullopt;
    return QString::fromUtf8(resolved);
}

} // namespace tolvane::FileStatus
