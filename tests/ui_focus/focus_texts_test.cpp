/*
 * Compares the strings FocusTexts builds for the focus screen with their full expected text, so a
 * changed word, space or separator fails a case. The calls take plain values (seconds, minutes of
 * the day, a mode, a session, a schedule) and need no widget, store or clock. Time zones are
 * passed in, so the weekday cases give the same result whatever zone the machine uses.
 */
#include "ui/focus/focus_texts.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Times are minutes since midnight: 540 is 09:00 and 1320 is 22:00. An end that is not after the
// start means the schedule runs into the next day.
FocusSchedule schedule(qint64 start, qint64 end, ProtectionLevel protection = ProtectionLevel::None)
{
    FocusSchedule s;
    s.id = QStringLiteral("s1");
    s.days = {1};
    s.startMin = start;
    s.endMin = end;
    s.label = QStringLiteral("晨读");
    s.protection = protection;
    return s;
}

} // namespace

TEST(FocusTexts, RunningSession)
{
    EXPECT_EQ(FocusTexts::regretBadge(60), QStringLiteral("反悔期 60s"));
    EXPECT_EQ(FocusTexts::regretBadge(1), QStringLiteral("反悔期 1s"));
    EXPECT_EQ(FocusTexts::lockBanner(true), QStringLiteral("会话无法暂停或终止 · 可支付罚金提前终止"));
    EXPECT_EQ(FocusTexts::lockBanner(false), QStringLiteral("会话无法暂停或终止 · 需等到时间结束"));
    EXPECT_EQ(FocusTexts::ringCaption(true), QStringLiteral("休息中"));
    EXPECT_EQ(FocusTexts::ringCaption(false), QStringLiteral("专注中"));
    // 299 s is 4 min 59 s; the hours stay in the text even when they are zero.
    EXPECT_EQ(FocusTexts::breakNotice(299), QStringLiteral("休息间隔：00:04:59 后结束。休息期间黑名单放行白名单。"));
    EXPECT_EQ(FocusTexts::penaltyButton(10), QStringLiteral("支付罚金 ¥10"));
}

TEST(FocusTexts, SessionTitleUpperCasesLatinThemesOnly)
{
    const std::tuple<FocusMode, QString, QString> cases[] = {
        {FocusMode::Pomodoro, QStringLiteral("学习"), QStringLiteral("当前会话 · 番茄工作法 · 「学习」")},
        {FocusMode::Oneoff, QString(), QStringLiteral("当前会话 · 单次专注")},
        {FocusMode::Schedule, QStringLiteral("Deep work"), QStringLiteral("当前会话 · 定时专注 · 「DEEP WORK」")},
    };
    // An empty theme drops its 「」 part together with the separator before it.
    for (const auto& [mode, theme, expected] : cases)
        EXPECT_EQ(FocusTexts::sessionTitle(mode, theme), expected);
}

TEST(FocusTexts, PomodoroTallyOnlyForCompletedPomodoros)
{
    FocusSession session;
    session.mode = FocusMode::Pomodoro;
    session.pomodoroCount = 0;
    // A count of zero gives no text at all rather than a tally of 0.
    EXPECT_FALSE(FocusTexts::pomodoroTally(session));
    session.pomodoroCount = 1;
    EXPECT_EQ(FocusTexts::pomodoroTally(session), std::optional<QString>(QStringLiteral("已完成 1 个番茄")));
    session.mode = FocusMode::Oneoff;
    // The count is still 1 here, so the mode alone suppresses the tally.
    EXPECT_FALSE(FocusTexts::pomodoroTally(session));
    session.mode = FocusMode::Schedule;
    EXPECT_FALSE(FocusTexts::pomodoroTally(session));
}

TEST(FocusTexts, Dialogs)
{
    // 754 s = 12 × 60 + 34, hence 00:12:34.
    EXPECT_EQ(FocusTexts::confirmStop(754), QStringLiteral("确认终止本次专注？已专注 00:12:34，本次进度将丢失。"));
    EXPECT_EQ(FocusTexts::confirmStop(59), QStringLiteral("确认终止本次专注？已专注 00:00:59，本次进度将丢失。"));
    EXPECT_EQ(FocusTexts::penaltyLine(10), QStringLiteral("罚金 ¥10"));
    EXPECT_EQ(FocusTexts::payButton(10), QStringLiteral("确认支付 ¥10"));
    // Large amounts are written without digit grouping.
    EXPECT_EQ(FocusTexts::payButton(999999), QStringLiteral("确认支付 ¥999999"));
}

TEST(FocusTexts, NextScheduleNamesTheWeekdayOfItsStart)
{
    const QTimeZone zone("Europe/Berlin");
    // Monday 2 March 2026, 08:30 UTC = 09:30 in Berlin; Sunday 23:30 UTC is Monday 00:30 there.
    const QDateTime monday(QDate(2026, 3, 2), QTime(8, 30), QTimeZone::utc());
    const QDateTime lateSunday(QDate(2026, 3, 1), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(FocusTexts::weekday(monday, zone), 1);
    EXPECT_EQ(FocusTexts::weekday(lateSunday, zone), 1);
    // Sunday is 0 here, whereas QDate::dayOfWeek gives 7. The same instant was Monday in Berlin,
    // so the zone decides the day.
    EXPECT_EQ(FocusTexts::weekday(lateSunday, QTimeZone::utc()), 0);
    // The start itself is named: 08:00 UTC is 09:00 in Berlin.
    const QDateTime mondayStart(QDate(2026, 3, 2), QTime(8, 0), QTimeZone::utc());
    const QDateTime sundayStart(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
    EXPECT_EQ(FocusTexts::nextSchedule(schedule(540, 600), mondayStart, zone), QStringLiteral("「晨读」 周一 09:00"));
    // The helper's days hold only 1, yet Sunday is expected: the weekday comes from the start
    // passed in, not from the schedule's days.
    EXPECT_EQ(FocusTexts::nextSchedule(schedule(540, 600), sundayStart, QTimeZone::utc()),
              QStringLiteral("「晨读」 周日 09:00"));
}

TEST(FocusTexts, ScheduleSubtitleAndBanner)
{
    // Hours are the length in minutes divided by 60, wrapping at midnight: 22:00 to 06:00 is 360 +
    // 1440 - 1320 = 480 min, so 8.0. Equal start and end mean a full day of 1440 min, shown
    // without an end time.
    const std::tuple<FocusSchedule, QString> cases[] = {
        {schedule(540, 600), QStringLiteral("09:00 – 10:00 · 1.0 小时")},
        {schedule(540, 630, ProtectionLevel::Regret), QStringLiteral("09:00 – 10:30 · 1.5 小时 · 反悔")},
        {schedule(540, 640, ProtectionLevel::Strict), QStringLiteral("09:00 – 10:40 · 1.6666666666666667 小时 · 严格")},
        {schedule(1320, 360), QStringLiteral("22:00 – 次日 06:00 · 8.0 小时")},
        {schedule(540, 540), QStringLiteral("09:00 · 24.0 小时")},
    };
    for (const auto& [s, expected] : cases)
        EXPECT_EQ(FocusTexts::scheduleSubtitle(s), expected);
    EXPECT_EQ(FocusTexts::activeSchedule(schedule(1320, 360)),
              QStringLiteral("定时专注生效中 · 「晨读」 22:00 – 次日 06:00 · 已自动进入专注"));
}

TEST(FocusTexts, DecimalHoursAlwaysShowAFraction)
{
    // Whole hours keep their ".0", while 100 / 60 prints all the digits needed to read the same
    // double back.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"}, {1.5, "1.5"}, {100.0 / 60.0, "1.6666666666666667"}, {24.0, "24.0"}, {0.0, "0.0"}};
    for (const auto& [hours, expected] : cases)
        EXPECT_EQ(FocusTexts::decimalHours(hours), QString::fromLatin1(expected));
}

TEST(FocusTexts, IdlePanel)
{
    EXPECT_EQ(FocusTexts::presetChip(25), QStringLiteral("25 分钟"));
    EXPECT_EQ(FocusTexts::oneoffLimit(), QStringLiteral("分钟 · 最长 1440"));
    EXPECT_EQ(FocusTexts::protectionSubtitle(ProtectionLevel::Regret),
              QStringLiteral("开启中 · 开始 60 秒内无法终止，之后终止需二次确认"));
    // Strict shares its text with None; only Regret reads as switched on.
    EXPECT_EQ(FocusTexts::protectionSubtitle(ProtectionLevel::Strict),
              QStringLiteral("已关闭 · 可随时终止（需二次确认）"));
    EXPECT_EQ(FocusTexts::protectionSubtitle(ProtectionLevel::None),
              QStringLiteral("已关闭 · 可随时终止（需二次确认）"));
}
