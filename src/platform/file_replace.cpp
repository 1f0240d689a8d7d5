/*
 * Replaces files by staging and renaming. stage() and stageKeepingOwner() each inspect the target,
 * write and flush a temporary file beside it and pass it through closeStaged(), which wraps it in
 * a Staged; commit() then renames it and flushes the folder. The temporary file must lie in the
 * target's own folder, since a rename does not work across file systems. Until the rename, each
 * failure removes the temporary file, and the Staged that owns its name does so when dropped.
 */
#include "platform/file_replace.h"

#include "platform/descriptor_io.h"
#include "platform/platform_log.h"
#include "platform/system_error.h"
#include "platform/temporary_name.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace tolvane::FileReplace {
namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    return DescriptorIo::writeAll(fd, bytes.constData(), bytes.size(), ::write);
}

// Collects the mode bit of each permission that is set. Qt's Owner and User flags both map to the
// owner's bits, so ReadOwner, WriteUser and ReadGroup together give 0640.
mode_t modeOf(QFileDevice::Permissions permissions)
{
    static constexpr std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadUser, S_IRUSR},  {QFileDevice::WriteUser, S_IWUSR},  {QFileDevice::ExeUser, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const auto& [permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

// The file a chain of symbolic links ends at (`path` itself when it is none), or nothing for a loop.
std::optional<QString> followLinks(const QString& path)
{
    QFileInfo file(path);
    // The bound ends a loop of links, which would otherwise be followed forever; a chain of 128
    // links or more is given up as well.
    for (int depth = 0; depth < 128; ++depth) {
        if (!file.isSymLink())
            return file.filePath();
        file.setFile(file.symLinkTarget());
    }
    return std::nullopt;
}

// A new file that nobody else has, at the first free name `draw` gives, created with `mode` less the umask.
template <typename Draw>
int createExclusive(QByteArray& name, mode_t mode, Draw draw)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = draw();
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a name already taken is worth another draw. Any other error goes back at once, and
        // after 100 taken names errno is still EEXIST for the caller to report. On success `name`
        // holds the name of the file created.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// In a folder of this program's own: ".<file name>.<base 36 of a 32-bit draw>", 0666 less the umask.
int createBeside(const QString& target, QByteArray& name)
{
    const QFileInfo info(target);
    // For the target "/data/a.json" a draw of 1000 gives "/data/.a.json.rs".
    const QByteArray prefix = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName());
    return createExclusive(
        name, 0666, [&] { return prefix + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36); });
}

// In a folder shared with others: a name of this program's own (TemporaryName), readable by its owner only
// until the target's mode is set.
int createOwnBeside(const QString& target, QByteArray& name)
{
    return createExclusive(name, 0600, [&] { return QFile::encodeName(TemporaryName::drawBeside(target)); });
}

} // namespace

std::optional<QString> syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return systemError(QStringLiteral("cannot open the folder of"), path, errno);
    const int synced = ::fsync(fd);
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    // EINVAL is how fsync answers for something that cannot be flushed, so it is no failure here.
    if (synced != 0 && error != EINVAL)
        return systemError(QStringLiteral("cannot flush the folder of"), path, error);
    return std::nullopt;
}

void syncFolderAfterRename(const QString& path)
{
    if (const std::optional<QString> failure = syncFolderOf(path))
        PlatformLog::warn(QStringLiteral("the folder of a replaced file could not be flushed"), *failure);
}

bool isWritable(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    return ::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) == 0;
}

// Declared ahead for stageKeepingOwner(); the friend declaration in Staged alone does not make the
// name visible to an ordinary call.
std::variant<Staged, QString> closeStaged(int fd, QByteArray temporary, const QByteArray& native,
                                          const QString& target);

std::variant<Staged, QString> stageKeepingOwner(const QString& target, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(target);

    struct stat existing {};
    bool exists = true;
    if (::stat(native.constData(), &existing) != 0) {
        // Only a missing file may count as new. After any other error the owner and mode to keep
        // would be unknown.
        if (errno != ENOENT)
            return systemError(QStringLiteral("cannot inspect"), target, errno);
        exists = false;
    }
    // A rename needs write permission on the folder, not on the file, so without this check a
    // read-only file would be replaced.
    if (exists && !isWritable(target))
        return systemError(QStringLiteral("cannot write"), target, EACCES);

    QByteArray temporary;
    const int fd = createOwnBeside(target, temporary);
    if (fd < 0)
        return systemError(QStringLiteral("cannot create a temporary file beside"), target, errno);

    // Shared exit for each step while the descriptor is open. errno is saved first, because
    // close() and unlink() may change it before the text is made.
    auto fail = [&](const QString& what) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return systemError(what, target, error);
    };

    if (!writeAll(fd, bytes))
        return fail(QStringLiteral("cannot write a temporary file beside"));
    if (exists) {
        struct stat created {};
        if (::fstat(fd, &created) != 0)
            return fail(QStringLiteral("cannot inspect the temporary file for"));
        // Skipped when owner and group already match, so a process without the right to change
        // owners can still replace its own files.
        if ((created.st_uid != existing.st_uid || created.st_gid != existing.st_gid) &&
            ::fchown(fd, existing.st_uid, existing.st_gid) != 0)
            return fail(QStringLiteral("cannot keep the owner of"));
    }
    // After the owner: changing it may clear set-id bits.
    if (::fchmod(fd, exists ? mode_t(existing.st_mode & 07777) : mode_t(0644)) != 0)
        return fail(QStringLiteral("cannot set the mode for"));
    // Flushed before the rename: otherwise a power loss could leave the target's name on a file
    // whose content never reached the disk. The flush comes after the owner and mode are set, so
    // it covers them too.
    if (::fsync(fd) != 0)
        return fail(QStringLiteral("cannot flush a temporary file beside"));
    return closeStaged(fd, std::move(temporary), native, target);
}

std::optional<QString> replaceKeepingOwner(const QString& target, const QByteArray& bytes)
{
    std::variant<Staged, QString> staged = stageKeepingOwner(target, bytes);
    // On an error nothing is staged, and the text is passed on as it is.
    if (QString* error = std::get_if<QString>(&staged))
        return std::move(*error);
    return std::get<Staged>(staged).commit();
}

std::variant<Staged, QString> closeStaged(int fd, QByteArray temporary, const QByteArray& native, const QString& target)
{
    // close() can be the first call to report a failed write, on a network file system for one, so
    // its result decides whether the file may be used. The descriptor is given up either way and
    // must not be closed again by the caller.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return systemError(QStringLiteral("cannot write a temporary file beside"), target, error);
    }
    return Staged(std::move(temporary), native, target);
}

Staged::Staged(QByteArray temporary, QByteArray native, QString target)
    : m_temporary(std::move(temporary))
    , m_native(std::move(native))
    , m_target(std::move(target))
{
}

// Empties the source's temporary name, so its destructor does not remove the file this object now
// answers for.
Staged::Staged(Staged&& other) noexcept
    : m_temporary(std::exchange(other.m_temporary, {}))
    , m_native(std::move(other.m_native))
    , m_target(std::move(other.m_target))
{
}

Staged::~Staged()
{
    // An empty name means the file was committed or moved to another Staged, so there is nothing
    // left to remove.
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

std::optional<QString> Staged::commit()
{
    // Taking the name out first makes a commit a single attempt: the destructor has nothing to
    // remove afterwards, and a second commit(), or one on a moved-from object, ends in ENOENT
    // below.
    const QByteArray temporary = std::exchange(m_temporary, {});
    if (temporary.isEmpty())
        return systemError(QStringLiteral("cannot replace"), m_target, ENOENT);
    if (::rename(temporary.constData(), m_native.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return systemError(QStringLiteral("cannot replace"), m_target, error);
    }
    // The new content is already in place here, so a failed flush does not turn the commit into an
    // error.
    syncFolderAfterRename(m_target);
    return std::nullopt;
}

std::variant<Staged, QString> stage(const QString& path, const QByteArray& bytes,
                                    std::optional<QFileDevice::Permissions> permissions, Links links)
{
    struct stat existing {};
    QByteArray native = QFile::encodeName(path);
    // lstat, not stat: it must see a link itself for the choice between replacing and following
    // it.
    bool exists = ::lstat(native.constData(), &existing) == 0;
    if (!exists && errno != ENOENT)
        return systemError(QStringLiteral("cannot inspect"), path, errno);
    QString target = path;
    // A link put in place of a file of ours must not let a save reach, or change the mode of, its target.
    if (exists && S_ISLNK(existing.st_mode) && links == Links::Replace)
        exists = false;
    if (exists && S_ISLNK(existing.st_mode)) {
        const std::optional<QString> followed = followLinks(path);
        if (!followed)
            return systemError(QStringLiteral("cannot follow"), path, ELOOP);
        // From here on the temporary file and the rename concern the link's end, so the link
        // itself stays in place.
        target = *followed;
        native = QFile::encodeName(target);
        // A link to nothing leaves `exists` false, and the file it names is then created as a new
        // one.
        exists = ::stat(native.constData(), &existing) == 0;
        if (!exists && errno != ENOENT)
            return systemError(QStringLiteral("cannot inspect"), target, errno);
    }

    QByteArray temporary;
    const int fd = createBeside(target, temporary);
    if (fd < 0)
        return systemError(QStringLiteral("cannot create a temporary file beside"), target, errno);
    auto fail = [&](const QString& what) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return systemError(what, target, error);
    };
    // Given permissions win, then the existing file's mode, set-id and sticky bits included. With
    // neither, the mode from the creation stands: 0666 under a umask of 022 gives 0644.
    const std::optional<mode_t> mode = permissions ? std::optional(modeOf(*permissions))
                                       : exists    ? std::optional(mode_t(existing.st_mode & 07777))
                                                   : std::nullopt;
    // fchmod is not subject to the umask, so 0660 stays 0660 under a umask of 022. It comes before
    // the first byte is written, so the content is only ever stored under the final mode.
    if (mode && ::fchmod(fd, *mode) != 0)
        return fail(QStringLiteral("cannot set the mode for"));
    if (!writeAll(fd, bytes))
        return fail(QStringLiteral("cannot write a temporary file beside"));
    // Flushes the content and what is needed to read it back, such as the size, but not
    // necessarily other attributes, unlike the fsync in stageKeepingOwner().
    if (::fdatasync(fd) != 0)
        return fail(QStringLiteral("cannot flush a temporary file beside"));
    return closeStaged(fd, std::move(temporary), native, target);
}

std::optional<QString> replace(const QString& path, const QByteArray& bytes,
                               std::optional<QFileDevice::Permissions> permissions, Links links)
{
    std::variant<Staged, QString> staged = stage(path, bytes, permissions, links);
    // The variant holds either the text or the staged file, so past this check std::get cannot
    // throw.
    if (QString* error = std::get_if<QString>(&staged))
        return std::move(*error);
    return std::get<Staged>(staged).commit();
}

} // namespace tolvane::FileReplace
