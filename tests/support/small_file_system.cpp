/*
 * mountOver() moves the calling thread into a mount namespace of its own and lays a tmpfs over the
 * folder; the object stands for that mount and detaches it at its end. The thread stays in the new
 * namespace after that. fillBut() and makeRoom() write and remove one filler file, with the room
 * measured by freeBytes().
 */
#include "support/small_file_system.h"

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <QFile>

namespace tolvane::test {
namespace {

QString fillerPath(const QString& folder)
{
    return folder + QStringLiteral("/.filler");
}

} // namespace

// `why` is written on failure without a null check, so it must point to a string.
std::unique_ptr<SmallFileSystem> SmallFileSystem::mountOver(const QString& folder, qint64 bytes, QString* why)
{
    // Private from the start, so the mount below reaches neither the machine nor the other tests.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = QStringLiteral("no mount namespace of its own: ") + QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) !=
        0) {
        *why = QStringLiteral("no tmpfs mounted: ") + QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<SmallFileSystem>(new SmallFileSystem(folder));
}

SmallFileSystem::SmallFileSystem(QString folder)
    : m_folder(std::move(folder))
{
}

SmallFileSystem::~SmallFileSystem()
{
    ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

qint64 SmallFileSystem::freeBytes() const
{
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(m_folder).constData(), &status) != 0)
        return -1;
    return qint64(status.f_bavail) * qint64(status.f_frsize);
}

bool SmallFileSystem::fillBut(qint64 left)
{
    QFile filler(fillerPath(m_folder));
    // Append keeps what an earlier call wrote, so the file system can be filled further in steps.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // With 16384 bytes free and 4096 to be left, 12288 are written; with less free than `left`,
    // nothing is.
    const qint64 take = freeBytes() - left;
    if (take > 0 && filler.write(QByteArray(take, 'x')) != take)
        return false;
    // Flushes what QFile still buffers, so that the measurement below counts it.
    filler.close();
    // freeBytes() gives -1 on failure, which would pass the first test alone.
    return freeBytes() <= left && freeBytes() >= 0;
}

void SmallFileSystem::makeRoom()
{
    QFile::remove(fillerPath(m_folder));
}

} // namespace tolvane::test
