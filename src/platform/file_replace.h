#pragma once

#include <optional>
#include <variant>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace tolvane::FileReplace {

// What a replace does with a symbolic link in the file's place: the link itself is replaced by a regular
// file (its target untouched), or the file it names is replaced.
enum class Links { Replace, Follow };

// Whether this process may write the existing file, judged with its effective user, groups and
// capabilities (what an open for writing would be judged by).
bool isWritable(const QString& path);

// Replaces the file through a temporary file in the same folder that is renamed over it, so a reader sees
// the old content or the new one and a failure leaves the old file as it was. The temporary file has a name
// of this program's own (TemporaryName), as the folder is shared with others. Once the rename is done, so
// is the write: a folder that cannot be flushed after it is a logged warning. An existing file keeps its
// mode, owner and group (new files get mode 0644); an existing file that this process may not write, or
// whose owner cannot be kept, is refused. A symbolic link itself would be replaced: pass its target.
// Returns an English error text on failure.
std::optional<QString> replaceKeepingOwner(const QString& target, const QByteArray& bytes);

// Replaces the file the same way, its new content on the disk before the rename, for a file of this
// process's own: it gets `permissions`, else an existing file keeps its mode and a new one (or one in place
// of a replaced link) gets 0666 less the umask. Returns an English error text on failure.
std::optional<QString> replace(const QString& target, const QByteArray& bytes,
                               std::optional<QFileDevice::Permissions> permissions, Links links);

// A replacement written and flushed beside its target, not yet in its place: commit() renames it over the
// target, so several files can be written first and put in place only once all of them are. One dropped
// uncommitted is removed and leaves the target as it was.
class Staged {
public:
    Staged(Staged&& other) noexcept;
    Staged& operator=(Staged&&) = delete;
    Staged(const Staged&) = delete;
    ~Staged();

    // Renames it into place; the English error text on failure, when the target stays as it was.
    std::optional<QString> commit();

private:
    // Closes the written temporary file and hands it over; on failure it is removed.
    friend std::variant<Staged, QString> closeStaged(int fd, QByteArray temporary, const QByteArray& native,
                                                     const QString& target);
    Staged(QByteArray temporary, QByteArray native, QString target);

    QByteArray m_temporary;
    QByteArray m_native;
    QString m_target;
};

// Writes what replaceKeepingOwner() would, without the rename; the English error text on failure.
std::variant<Staged, QString> stageKeepingOwner(const QString& target, const QByteArray& bytes);

// Writes what replace() would, without the rename; the English error text on failure, the target untouched.
std::variant<Staged, QString> stage(const QString& target, const QByteArray& bytes,
                                    std::optional<QFileDevice::Permissions> permissions, Links links);

// Flushes the folder entries of the folder that holds `path` to the disk, so a rename in it survives a
// power loss. A file system that cannot flush a folder counts as done. Returns an English error text on
// failure.
std::optional<QString> syncFolderOf(const QString& path);

// Flushes the folder of a file just renamed into place. The rename is what readers see and what the next
// start reads, so a failed flush only logs a warning (through PlatformLog).
void syncFolderAfterRename(const QString& path);

} // namespace tolvane::FileReplace
