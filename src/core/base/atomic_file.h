#pragma once

#include <optional>
#include <variant>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include "platform/file_replace.h"

namespace tolvane {

// Writes the whole file through a temporary file in the same folder that then replaces it, so a
// reader sees the old content or the new one, never a mix. The parent folder is created first. A
// symbolic link in the file's place is replaced by the new file unless `links` says to follow it.
// Returns an English error text on failure; the previous file is then untouched.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                           std::optional<QFileDevice::Permissions> permissions = std::nullopt,
                                           FileReplace::Links links = FileReplace::Links::Replace);

// Writes the file as above but leaves the temporary file beside it (FileReplace::Staged), to be put in place
// by its commit(); the English error text when it could not be written.
std::variant<FileReplace::Staged, QString>
stageFileAtomically(const QString& path, const QByteArray& bytes,
                    std::optional<QFileDevice::Permissions> permissions = std::nullopt,
                    FileReplace::Links links = FileReplace::Links::Replace);

} // namespace tolvane
