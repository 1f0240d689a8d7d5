/*
 * Reads a file in one pass under a size cap and reports failures as values. read() opens the path,
 * examines the open descriptor and lets readOpen() collect the bytes; when the open fails,
 * openFailure() looks at the path to choose the error.
 */
#include "platform/data_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/system_error.h"

namespace tolvane::DataFile {
namespace {

// The least first buffer under a larger cap, as a file can report a size of 0 and still have
// content, as many under /proc do.
constexpr qint64 firstChunk = 64 * 1024;

Contents failed(ReadError error, const QString& detail)
{
    return Contents{QByteArray(), error, detail};
}

Contents systemFailure(int error)
{
    return failed(ReadError::Unreadable, systemError(error));
}

Contents notRegular()
{
    return failed(ReadError::NotRegularFile, QStringLiteral("not a regular file"));
}

Contents tooLarge(qint64 maxBytes)
{
    return failed(ReadError::TooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes));
}

// Why the open failed: what lies at the path decides whether it is missing, not a file, or unreadable.
Contents openFailure(const QByteArray& native, int error)
{
    struct stat item {};
    // errno now belongs to lstat, so the open's own error comes in as a parameter.
    if (::lstat(native.constData(), &item) != 0)
        return errno == ENOENT ? failed(ReadError::Missing, QStringLiteral("no such file")) : systemFailure(error);
    // Also reached for a refused link and for a followed link to nothing, as lstat sees the link
    // itself.
    if (!S_ISREG(item.st_mode))
        return notRegular();
    return systemFailure(error);
}

// Reads to the end, never more than one byte past the cap: a file that grew after it was examined
// cannot make the read any longer.
Contents readOpen(int fd, qint64 expectedSize, qint64 maxBytes)
{
    QByteArray bytes;
    // The extra byte tells a full file from one too large: with a cap of 100 the buffer has 101
    // bytes, and filling it proves the excess. With a cap of 1000000 and a size of 10 it starts at
    // 65537 bytes and doubles to 131074 when full.
    bytes.resize(std::min(std::max(expectedSize, firstChunk), maxBytes) + 1);
    qint64 total = 0;
    while (true) {
        if (total == bytes.size()) {
            if (total > maxBytes)
                return tooLarge(maxBytes);
            bytes.resize(std::min(total * 2, maxBytes + 1));
        }
        const ssize_t count = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return systemFailure(errno);
        if (count == 0)
            break;
        total += count;
    }
    if (total > maxBytes)
        return tooLarge(maxBytes);
    bytes.resize(total);
    return Contents{bytes, std::nullopt, QString()};
}

} // namespace

Contents read(const QString& path, qint64 maxBytes, Links links)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps the open of a pipe without a writer from waiting; O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(native.constData(), flags);
    if (fd < 0)
        return openFailure(native, errno);
    struct stat item {};
    Contents contents;
    // Examines the descriptor, not the path, so the file judged is the file read even if the path
    // changes meanwhile.
    if (::fstat(fd, &item) != 0)
        contents = systemFailure(errno);
    else if (!S_ISREG(item.st_mode))
        contents = notRegular();
    else if (qint64(item.st_size) > maxBytes)
        contents = tooLarge(maxBytes);
    else
        contents = readOpen(fd, qint64(item.st_size), maxBytes);
    ::close(fd);
    return contents;
}

} // namespace tolvane::DataFile
