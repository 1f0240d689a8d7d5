#include "base/broken_file.h"

#include <QFile>
#include <QFileInfo>

namespace tolvane {

std::optional<QString> moveBrokenFileAside(const QString& path, const QDateTime& now)
{
    const QString base = path + QStringLiteral(".broken-") + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Never overwrite an earlier copy from the same second.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + u'-' + QString::number(attempt);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (QFile::rename(path, target))
            return target;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tolvane
