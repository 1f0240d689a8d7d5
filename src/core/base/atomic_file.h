#pragma once

#include <optional>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace tolvane {

// Writes the whole file through a temporary file in the same folder that then replaces it, so a
// reader sees the old content or the new one, never a mix. The parent folder is created first.
// Returns an English error text on failure; the previous file is then untouched.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                           std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace tolvane
