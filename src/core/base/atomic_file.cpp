/*
 * Replaces or stages a whole file after making sure its folder is there. Both functions pass
 * bytes, permissions and the link choice on to FileReplace unchanged and return its result as it
 * is.
 */
#include "base/atomic_file.h"

#include "platform/file_replace.h"
#include "platform/private_directory.h"

#include <QFileInfo>

namespace tolvane {

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                           std::optional<QFileDevice::Permissions> permissions,
                                           FileReplace::Links links)
{
    // The temporary file is written into this same folder, so it has to exist before the call
    // below.
    ensurePrivateDirectory(QFileInfo(path).absolutePath());
    return FileReplace::replace(path, bytes, permissions, links);
}

std::variant<FileReplace::Staged, QString> stageFileAtomically(const QString& path, const QByteArray& bytes,
                                                               std::optional<QFileDevice::Permissions> permissions,
                                                               FileReplace::Links links)
{
    ensurePrivateDirectory(QFileInfo(path).absolutePath());
    return FileReplace::stage(path, bytes, permissions, links);
}

} // namespace tolvane
