/*
 * Makes missing parents with default permissions, then the folder itself owner-only.
 */
#include "platform/private_directory.h"

#include <QDir>
#include <QFileInfo>

namespace tolvane {

bool ensurePrivateDirectory(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    // The check below decides, so a folder another process made meanwhile counts as success.
    QDir().mkdir(info.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(path).isDir();
}

} // namespace tolvane
