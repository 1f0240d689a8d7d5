/*
 * Builds error texts from errno values and recognises the out-of-room ones again by their ending.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace tolvane {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString systemError(const QString& what, const QString& path, int error)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, systemError(error));
}

bool reportsNoRoom(const QString& text)
{
    // strerror's wording follows the locale, so a text matches only while the locale it was made
    // under still applies.
    for (const int error : {ENOSPC, EDQUOT}) {
        if (text.endsWith(QStringLiteral(": ") + systemError(error)))
            return true;
    }
    return false;
}

} // namespace tolvane
