#pragma once

#include <optional>

#include <QString>

namespace tolvane::FileStatus {

struct Ownership {
    qint64 ownerUid = -1;
    // The permission bits including set-id and sticky bits.
    unsigned mode = 0;

    bool operator==(const Ownership&) const = default;
};

// The item itself, a final symbolic link not followed; no value when it cannot be examined.
std::optional<Ownership> ownership(const QString& path);

// What changes whenever a file is written or replaced: the file it is, its size and the times of its last
// change. Two equal stamps of a path taken apart mean nothing was written to it in between, unless the
// writes fell within the clock tick of the first stamp's change time.
struct Stamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const Stamp&) const = default;
};

// The file a path names, symbolic links followed; no value when it cannot be examined.
std::optional<Stamp> stamp(const QString& path);

// Whether the file a path names (symbolic links followed) is the root of a mount, such as a file a
// container bind-mounts over its own: it can be written in place but never replaced by a rename.
bool isMountPoint(const QString& path);

// Whether the file a path names (symbolic links followed) is marked immutable or append-only: not even
// root may replace it then, so no password can help.
bool isUnreplaceable(const QString& path);

// The path with every symbolic link resolved, when that names a regular file that is not itself a link
// and that nobody but root and `ownerUid` can change: the file and every folder above it belong to one of
// them and are writable by no other user (a sticky folder of root's, such as /tmp, still lets nobody else
// replace what is in it). No value otherwise.
std::optional<QString> protectedFile(const QString& path, qint64 ownerUid);

} // namespace tolvane::FileStatus
