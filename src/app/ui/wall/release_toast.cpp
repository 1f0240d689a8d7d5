/*
 * Builds the temporary release toast, taking the minutes from the shared constant.
 */
#include "ui/wall/release_toast.h"

#include "model/constants.h"

namespace tolvane {

QString temporaryReleaseToast(const QString& target)
{
    return QStringLiteral("已临时解除 ") + QString::number(Constants::temporaryUnblockMinutes) +
           QStringLiteral(" 分钟：") + target;
}

} // namespace tolvane
