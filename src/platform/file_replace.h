#pragma once

#include <optional>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace tolvane::FileReplace {

// Whether this process may write the existing file, judged with its effective user, groups and
// capabilities (what an open for writing would be judged by).
bool isWritable(const QString& path);

// Replaces the file through a temporary file in the same folder that is renamed over it, so a reader sees
// the old content or the new one and a failure leaves the old file as it was (a failure to sync the folder
// after the rename leaves the new one). An existing file keeps its
// mode, owner and group (new files get mode 0644); an existing file that this process may not write, or
// whose owner cannot be kept, is refused. A symbolic link itself would be replaced: pass its target.
// Returns an English error text on failure.
std::optional<QString> replaceKeepingOwner(const QString& target, const QByteArray& bytes);

// Replaces the file the same way, its new content on the disk before the rename, for a file of this
// process's own: it gets `permissions`, else an existing file keeps its mode and a new one gets 0666 less
// the umask. A symbolic link is followed to the file it names. Returns an English error text on failure.
std::optional<QString> replace(const QString& target, const QByteArray& bytes,
                               std::optional<QFileDevice::Permissions> permissions);

// Flushes the folder entries of the folder that holds `path` to the disk, so a rename in it survives a
// power loss. A file system that cannot flush a folder counts as done. Returns an English error text on
// failure.
std::optional<QString> syncFolderOf(const QString& path);

} // namespace tolvane::FileReplace
