#include "platform/log_file.h"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/descriptor_io.h"
#include "platform/file_descriptor.h"

namespace tolvane::LogFile {
namespace {

// O_NONBLOCK only keeps a pipe put in the log's place from holding the open up; a regular file ignores it.
constexpr int openFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// Each time another process moved the file aside meanwhile, the append starts again on the new file.
constexpr int attempts = 4;

struct Opened {
    int fd = -1;
    std::optional<Problem> problem;
};

Opened openLog(const QByteArray& name)
{
    const int fd = ::open(name.constData(), openFlags, 0600);
    if (fd >= 0)
        return {fd, std::nullopt};
    if (errno == ELOOP) {
        // unlink removes the link itself; the new file must be the one made here, not another link.
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            return {-1, Problem::LinkKept};
        const int made = ::open(name.constData(), openFlags | O_EXCL, 0600);
        return made >= 0 ? Opened{made, Problem::LinkReplaced} : Opened{-1, Problem::LinkKept};
    }
    if (errno == EISDIR || errno == ENXIO) // a folder; a pipe nobody reads
        return {-1, Problem::NotAFile};
    return {-1, std::nullopt};
}

bool stillNamed(const QByteArray& name, const struct stat& opened)
{
    struct stat now {};
    return ::lstat(name.constData(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino;
}

void writeAll(int fd, const QByteArray& bytes)
{
    DescriptorIo::writeAll(fd, bytes.constData(), bytes.size(), ::write);
}

// Another append of this program holds the lock for microseconds; a holder that keeps it longer is not
// waited for.
bool lock(int fd, std::chrono::milliseconds wait)
{
    constexpr auto pause = std::chrono::milliseconds(1);
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(pause);
    }
}

} // namespace

QString olderPath(const QString& path)
{
    return path + QStringLiteral(".1");
}

Appended append(const QString& path, const QByteArray& line, qint64 maxBytes, std::chrono::milliseconds lockWait)
{
    const QByteArray name = QFile::encodeName(path);
    Appended result;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const Opened opened = openLog(name);
        if (opened.problem)
            result.problem = opened.problem;
        if (opened.fd < 0)
            return result;
        const FileDescriptor fd(opened.fd);
        struct stat status {};
        if (::fstat(fd.get(), &status) != 0)
            return result;
        if (!S_ISREG(status.st_mode)) {
            result.problem = Problem::NotAFile;
            return result;
        }
        if (!lock(fd.get(), lockWait)) {
            // O_APPEND keeps the line whole at the end of whatever file holds the name now.
            result.lockRefused = true;
            writeAll(fd.get(), line);
            return result;
        }
        if (!stillNamed(name, status) || ::fstat(fd.get(), &status) != 0)
            continue;
        if (status.st_size > 0 && status.st_size + line.size() > maxBytes) {
            // rename replaces a link in the older file's place, never what it points to.
            if (::rename(name.constData(), QFile::encodeName(olderPath(path)).constData()) == 0)
                continue;
            // Nothing can take the older file's place (a folder is there): the bound holds all the same.
            if (::ftruncate(fd.get(), 0) != 0)
                return result;
        }
        writeAll(fd.get(), line);
        return result;
    }
    return result;
}

void remove(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
    ::unlink(QFile::encodeName(olderPath(path)).constData());
}

} // namespace tolvane::LogFile
