/*
 * Composes the Chinese texts of the focus screen from plain values and model types. The functions
 * keep no state, so callers ask again whenever a value changes. Times go through Format, while
 * weekday() and decimalHours() supply the parts that need rules of their own.
 */
#include "ui/focus/focus_texts.h"

#include "model/constants.h"
#include "model/format.h"
#include "store/state_store.h"

#include <QLocale>

namespace tolvane::FocusTexts {

QString regretBadge(qint64 coolRemain)
{
    return QStringLiteral("反悔期 %1s").arg(coolRemain);
}

QString lockBanner(bool forced)
{
    return forced ? QStringLiteral("会话无法暂停或终止 · 可支付罚金提前终止")
                  : QStringLiteral("会话无法暂停或终止 · 需等到时间结束");
}

QString ringCaption(bool breaking)
{
    return breaking ? QStringLiteral("休息中") : QStringLiteral("专注中");
}

QString tamperNotice()
{
    return QStringLiteral("检测到系统时间变更 · 本次会话已标记为异常，完成不计入专注统计。");
}

QString breakNotice(qint64 remainingSec)
{
    return QStringLiteral("休息间隔：") + Format::clock(remainingSec) +
           QStringLiteral(" 后结束。休息期间黑名单放行白名单。");
}

QString sessionTitle(FocusMode mode, const QString& theme)
{
    QString title = QStringLiteral("当前会话 · ") + label(mode);
    if (!theme.isEmpty())
        title += QStringLiteral(" · 「") + theme + QStringLiteral("」");
    // Upper-casing covers the user's theme too: "math" shows as "MATH", while Chinese characters
    // stay as they are.
    return title.toUpper();
}

std::optional<QString> pomodoroTally(const FocusSession& session)
{
    // A count of 0 gives no text at all, so the caller can leave the tally out instead of showing
    // a zero.
    if (session.mode != FocusMode::Pomodoro || session.pomodoroCount <= 0)
        return std::nullopt;
    return QStringLiteral("已完成 %1 个番茄").arg(session.pomodoroCount);
}

QString penaltyButton(qint64 penalty)
{
    return QStringLiteral("支付罚金 ¥%1").arg(penalty);
}

QString confirmStop(qint64 elapsedSec)
{
    return QStringLiteral("确认终止本次专注？已专注 ") + Format::clock(elapsedSec) +
           QStringLiteral("，本次进度将丢失。");
}

QString penaltyLine(qint64 penalty)
{
    return QStringLiteral("罚金 ¥%1").arg(penalty);
}

QString payButton(qint64 penalty)
{
    return QStringLiteral("确认支付 ¥%1").arg(penalty);
}

QString presetChip(qint64 minutes)
{
    return QStringLiteral("%1 分钟").arg(minutes);
}

QString oneoffLimit()
{
    return QStringLiteral("分钟 · 最长 %1").arg(Constants::maxOneoffMinutes);
}

int weekday(const QDateTime& at, const QTimeZone& zone)
{
    // Qt counts Monday as 1 to Sunday as 7, and the remainder turns 7 into 0 while the others keep
    // their number. The zone is applied first because the same moment can fall on different dates
    // in two zones.
    return at.toTimeZone(zone).date().dayOfWeek() % 7;
}

QString nextSchedule(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone)
{
    // The clock time of the start itself: on the day the clock skips the start time, the start is the moment
    // of the jump. An all-day window starts at midnight and is named by its stored start.
    const QString time =
        schedule.window().isAllDay() ? Format::minutes(schedule.startMin) : Format::timeOfDay(at, zone);
    return QStringLiteral("「") + schedule.label + QStringLiteral("」 周") +
           Constants::dayNames().value(weekday(at, zone)) + u' ' + time;
}

QString activeSchedule(const FocusSchedule& schedule)
{
    return QStringLiteral("定时专注生效中 · 「") + schedule.label + QStringLiteral("」 ") +
           Format::range(schedule.startMin, schedule.endMin) + QStringLiteral(" · 已自动进入专注");
}

QString decimalHours(double hours)
{
    // The shortest form drops the fraction of whole numbers, so 1 comes out as "1" and gets ".0"
    // below, while 1.5 stays. Very large or small values come out with an exponent, such as
    // "1e+20", where an added ".0" would spoil the number.
    QString text = QString::number(hours, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString scheduleSubtitle(const FocusSchedule& schedule)
{
    // The length is divided as a floating-point number: 90 minutes read 1.5 and 60 read 1.0.
    QString text = Format::range(schedule.startMin, schedule.endMin) + QStringLiteral(" · ") +
                   decimalHours(double(StateStore::durationMinutes(schedule)) / 60.0) + QStringLiteral(" 小时");
    // Without protection the text ends at the hours, with no trailing separator.
    if (schedule.protection != ProtectionLevel::None)
        text += QStringLiteral(" · ") + label(schedule.protection);
    return text;
}

QString protectionSubtitle(ProtectionLevel level)
{
    // Every level but Regret reads as switched off, in line with the switch on the settings card.
    return level == ProtectionLevel::Regret ? QStringLiteral("开启中 · 开始 60 秒内无法终止，之后终止需二次确认")
                                            : QStringLiteral("已关闭 · 可随时终止（需二次确认）");
}

} // namespace tolvane::FocusTexts
