/*
 * Sets an unusable data file aside, then logs a warning if it was kept or an error if it could not
 * be moved.
 */
#include "log/kept_aside.h"

#include "base/broken_file.h"
#include "log/log.h"

#include <optional>

namespace tolvane {

void keepBrokenFileAside(const QString& path, const KeptAsideWording& wording, const QString& reason, Log* log,
                         const QDateTime& now)
{
    const std::optional<QString> kept = moveBrokenFileAside(path, now);
    // The move is already done here, so a null log silences only the lines.
    if (!log)
        return;
    if (kept)
        log->warn(QStringLiteral("%1 could not be read; %2").arg(wording.subject, wording.instead),
                  QStringLiteral("the unreadable file (%1) was kept as %2").arg(reason, *kept));
    else
        log->error(QStringLiteral("%1 could not be read and could not be moved aside").arg(wording.subject),
                   QStringLiteral("%1: %2").arg(path, reason));
}

} // namespace tolvane
