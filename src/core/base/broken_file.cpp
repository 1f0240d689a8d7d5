/*
 * Sets an unusable or damaged file aside under a time-stamped name. Both public functions go
 * through keepAside and differ only in whether the original is moved or stays.
 */
#include "base/broken_file.h"

#include <QFile>
#include <QFileInfo>

namespace tolvane {

namespace {

std::optional<QString> keepAside(const QString& path, const QDateTime& now, bool move)
{
    const QString base = path + QStringLiteral(".broken-") + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Never overwrite an earlier copy from the same second.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + u'-' + QString::number(attempt);
        // exists() follows links and says no for one whose target is gone, so the link itself is
        // asked about too.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (move ? QFile::rename(path, target) : QFile::copy(path, target))
            return target;
        // A failed move or copy ends the search; only a taken name leads to another attempt.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> moveBrokenFileAside(const QString& path, const QDateTime& now)
{
    return keepAside(path, now, true);
}

std::optional<QString> copyBrokenFileAside(const QString& path, const QDateTime& now)
{
    return keepAside(path, now, false);
}

} // namespace tolvane
