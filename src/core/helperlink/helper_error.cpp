/*
 * Turns a failure into Chinese text, adding the message for Unreachable and using it alone for
 * Refused.
 */
#include "helperlink/helper_error.h"

namespace tolvane {

QString HelperError::description() const
{
    switch (kind) {
    case Kind::Unreachable:
        return QStringLiteral("无法连接特权助手：") + message;
    case Kind::Refused:
        return message;
    case Kind::NotInstalled:
        return QStringLiteral("特权助手未安装");
    case Kind::TimedOut:
        return QStringLiteral("特权助手无响应");
    }
    return {};
}

} // namespace tolvane
