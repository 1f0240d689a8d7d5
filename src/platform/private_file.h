#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace tolvane::PrivateFile {

// Replaces the file atomically with content only its owner may read (0600). The temporary file in the
// same folder is created with mode 0600 before any byte goes into it, so no other user can ever open
// it; it is synced and renamed over the old file (a symbolic link in its place is replaced, never written
// through), and the folder synced after the rename, a failure of which is only a logged warning. The folder
// must exist. Returns an English error text on failure; the old file is then untouched and no temporary
// file is left behind.
std::optional<QString> write(const QString& path, const QByteArray& bytes);

} // namespace tolvane::PrivateFile
