/*
 * Answers questions about executables through QFileInfo, which follows symbolic links.
 */
#include "platform/executable_location.h"

#include <QFileInfo>

namespace tolvane::ExecutableLocation {

QString runningExecutable()
{
    // The canonical path is empty when the link's target no longer exists under its name.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool isExecutableFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace tolvane::ExecutableLocation
