#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace tolvane::DataFile {

// Whether the final component of the path may be a symbolic link.
enum class Links { Refuse, Follow };

enum class ReadError {
    // Nothing at the path, not even a link.
    Missing,
    // A pipe, device, folder or socket, a link where links are refused, or a link to nothing.
    NotRegularFile,
    // More bytes than the cap, however many the file's size claimed.
    TooLarge,
    // It could not be opened or read (permissions, an input/output error).
    Unreadable,
};

struct Contents {
    QByteArray bytes;
    // No value: `bytes` is the whole file.
    std::optional<ReadError> error;
    // English, for the log: why it could not be read.
    QString detail;

    bool operator==(const Contents&) const = default;
};

// Reads a whole regular file of at most `maxBytes` bytes. It is opened without blocking and examined
// before a byte is read, so a pipe or a device can neither hang the caller nor feed it without end.
Contents read(const QString& path, qint64 maxBytes, Links links);

} // namespace tolvane::DataFile
