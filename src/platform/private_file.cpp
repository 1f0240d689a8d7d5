/*
 * Writes the bytes to a hidden temporary file beside the target, then syncs, closes and renames it
 * into place. A failure up to and including the rename removes the temporary file and leaves the
 * target alone.
 */
#include "platform/private_file.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "platform/descriptor_io.h"
#include "platform/file_replace.h"
#include "platform/system_error.h"

namespace tolvane::PrivateFile {

std::optional<QString> write(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    // In the target's own folder, because a rename cannot cross file systems; for "/a/key" the
    // template is "/a/.key.XXXXXX".
    QByteArray temporary =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    // mkstemp creates the file with mode 0600 and O_EXCL.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return systemError(QStringLiteral("cannot create a temporary file for"), path, errno);
    const auto fail = [&](const QString& what) {
        // The error text is built first, since close and unlink may overwrite errno.
        const QString error = systemError(what, path, errno);
        ::close(fd);
        ::unlink(temporary.constData());
        return error;
    };
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return fail(QStringLiteral("cannot restrict the permissions of"));
    if (!DescriptorIo::writeAll(fd, bytes.constData(), bytes.size(), ::write))
        return fail(QStringLiteral("cannot write"));
    // Synced before the rename, or a crash could leave the target's name on incomplete content.
    if (fsync(fd) != 0)
        return fail(QStringLiteral("cannot sync"));
    // Handled without the fail helper, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const QString error = systemError(QStringLiteral("cannot close"), path, errno);
        ::unlink(temporary.constData());
        return error;
    }
    if (std::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const QString error = systemError(QStringLiteral("cannot replace"), path, errno);
        ::unlink(temporary.constData());
        return error;
    }
    FileReplace::syncFolderAfterRename(target.absoluteFilePath());
    return std::nullopt;
}

} // namespace tolvane::PrivateFile
