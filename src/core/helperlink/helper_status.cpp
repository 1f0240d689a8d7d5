/*
 * Chooses the label for a status; a missing installation takes precedence over staleness.
 */
#include "helperlink/helper_status.h"

namespace tolvane {

QString HelperStatus::label() const
{
    if (!installed)
        return QStringLiteral("未安装");
    return stale ? QStringLiteral("需修复") : QStringLiteral("已安装");
}

} // namespace tolvane
