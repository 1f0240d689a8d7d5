#include "platform/system_error.h"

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

} // namespace tolvane
