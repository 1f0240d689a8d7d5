/*
 * Maps each kind of statistics event to its Chinese display text.
 */
#include "model/stat_event.h"

namespace tolvane {

QString label(StatEvent event)
{
    switch (event) {
    case StatEvent::SessionStart:
        return QStringLiteral("专注开始");
    case StatEvent::SessionEnd:
        return QStringLiteral("专注结束");
    case StatEvent::ScheduleStart:
        return QStringLiteral("定时开始");
    case StatEvent::ScheduleEnd:
        return QStringLiteral("定时结束");
    case StatEvent::AppBlocked:
        return QStringLiteral("拦截应用");
    case StatEvent::SiteBlocked:
        return QStringLiteral("拦截网站");
    case StatEvent::Tamper:
        return QStringLiteral("异常事件");
    case StatEvent::UnlockFailed:
        return QStringLiteral("解锁失败");
    case StatEvent::UnlockSucceeded:
        return QStringLiteral("解锁成功");
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new kind. A value outside the enum gets an empty string.
    return {};
}

} // namespace tolvane
