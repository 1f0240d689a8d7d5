#include "protection/tamper_type.h"

namespace tolvane {

QString label(TamperType type)
{
    switch (type) {
    case TamperType::ClockChange:
        return QStringLiteral("系统时间被修改");
    case TamperType::HostsReverted:
        return QStringLiteral("hosts 文件被还原");
    case TamperType::UserSwitch:
        return QStringLiteral("切换了系统用户");
    case TamperType::Suspended:
        return QStringLiteral("系统休眠");
    case TamperType::BlockedAppRestarted:
        return QStringLiteral("被拦截的应用重新启动");
    case TamperType::TamperToolBlocked:
        return QStringLiteral("反制工具被拦截");
    }
    return {};
}

bool compromisesSession(TamperType type)
{
    return type == TamperType::ClockChange || type == TamperType::HostsReverted || type == TamperType::UserSwitch;
}

} // namespace tolvane
