/*
 * Pins down the weekly arithmetic of focus schedules and the store's handling of their list, the
 * themes and the configuration. The timing tests call static functions with an explicit zone, so
 * they need neither a store nor a clock: they ask whether a moment is in a window, when the next
 * one starts, and which occurrence sets a session's length. A comparison with the block schedules'
 * resolver holds both to the same answers. The remaining tests build a store and check which rule
 * it picks, what it keeps and what it announces.
 */
#include "blockconfig/schedule_resolver.h"
#include "store_fixture.h"

using namespace tolvane;
using test::StoreTest;

namespace {

// A fixed zone with summer time keeps the expected moments independent of the machine's own zone
// and gives the tests two nights on which the clock changes.
const QTimeZone berlin("Europe/Berlin");

QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin);
}

// Days run from 0 for Sunday to 6 for Saturday, and start and end are minutes since local
// midnight: 540 to 600 is 09:00 to 10:00. The last field, the user, is left unset.
FocusSchedule schedule(std::vector<qint64> days, qint64 start, qint64 end, bool enabled = true)
{
    return FocusSchedule{QStringLiteral("s"),    std::move(days),         start,   end,
                         QStringLiteral("计划"), ProtectionLevel::Regret, enabled, std::nullopt};
}

// Kept apart from ScheduleTiming because GoogleTest does not let TEST and TEST_F share a suite
// name, and these tests need the fixture.
class ScheduleTest : public StoreTest {};

} // namespace

// 2026-03-02 is a Monday.
TEST(ScheduleTiming, IsInWindow)
{
    struct Case {
        FocusSchedule rule;
        QDateTime at;
        bool inWindow;
    };
    // The start belongs to the window and the end does not: 540 to 600 holds at 09:00 and 09:59
    // but not at 10:00. An end before the start runs past midnight, so Friday's 1320 to 120 still
    // holds on Saturday at 01:30. Equal start and end mean the whole listed day from midnight, so
    // 480 to 480 does not begin at 08:00. Minutes outside the day wrap: 1440 becomes 0 and -60
    // becomes 1380.
    const Case cases[] = {
        {schedule({1}, 540, 600), local(2026, 3, 2, 9, 0), true},
        {schedule({1}, 540, 600), local(2026, 3, 2, 9, 59), true},
        {schedule({1}, 540, 600), local(2026, 3, 2, 10, 0), false},
        {schedule({1}, 540, 600), local(2026, 3, 3, 9, 30), false},
        {schedule({1}, 540, 600, false), local(2026, 3, 2, 9, 30), false},
        {schedule({5}, 1320, 120), local(2026, 3, 6, 23, 0), true},  // Friday 23:00
        {schedule({5}, 1320, 120), local(2026, 3, 7, 1, 30), true},  // Saturday 01:30
        {schedule({5}, 1320, 120), local(2026, 3, 7, 2, 0), false},  // Saturday 02:00
        {schedule({5}, 1320, 120), local(2026, 3, 7, 23, 0), false}, // Saturday 23:00
        {schedule({1}, 1320, 120), local(2026, 3, 2, 1, 0), true},   // Monday's own after-midnight part
        {schedule({0}, 480, 480), local(2026, 3, 1, 23, 59), true},  // all day on Sunday
        {schedule({0}, 480, 480), local(2026, 3, 2, 0, 0), false},
        {schedule({1}, 1440, -60), local(2026, 3, 2, 0, 30), true}, // wrapped to 00:00 – 23:00
    };
    for (const Case& c : cases)
        EXPECT_EQ(StateStore::isInWindow(c.rule, c.at, berlin), c.inWindow) << c.at.toString().toStdString();
}

TEST(ScheduleTiming, NextStart)
{
    struct Case {
        FocusSchedule rule;
        QDateTime after;
        std::optional<QDateTime> expected;
    };
    // A moment in the repeated hour is written as a time that occurs once plus elapsed seconds:
    // 00:15 plus two hours is the first 02:15, since the clock goes back only at 03:00. Asking at
    // the first 02:20 then gives the next Sunday, not the second 02:15 of the same night.
    const Case cases[] = {
        {schedule({1}, 540, 600), local(2026, 3, 2, 9, 0), local(2026, 3, 9, 9, 0)}, // strictly after: next week
        {schedule({1}, 540, 600), local(2026, 3, 2, 8, 59), local(2026, 3, 2, 9, 0)},
        {schedule({3, 5}, 540, 600), local(2026, 3, 2, 12, 0), local(2026, 3, 4, 9, 0)},
        {schedule({}, 540, 600), local(2026, 3, 2, 12, 0), std::nullopt},
        {schedule({2}, 480, 480), local(2026, 3, 2, 12, 0), local(2026, 3, 3, 0, 0)}, // all day: midnight
        // Across the spring change (29 March 2026) and the autumn change (25 October 2026): local 09:00.
        {schedule({1}, 540, 600), local(2026, 3, 27, 12, 0), local(2026, 3, 30, 9, 0)},
        {schedule({1}, 540, 600), local(2026, 10, 23, 12, 0), local(2026, 10, 26, 9, 0)},
        // A start inside the skipped hour is the moment the clock jumps, when the window is already in.
        {schedule({0}, 150, 200), local(2026, 3, 28, 12, 0), local(2026, 3, 29, 3, 0)},
        // A window wholly inside the skipped hour never starts that day.
        {schedule({0}, 135, 165), local(2026, 3, 28, 12, 0), local(2026, 4, 5, 2, 15)},
        // In the repeated hour the window starts once, when the clock first reads its start.
        {schedule({0}, 135, 165), local(2026, 10, 24, 12, 0), local(2026, 10, 25, 0, 15).addSecs(2 * 3600)},
        {schedule({0}, 135, 165), local(2026, 10, 25, 0, 20).addSecs(2 * 3600), local(2026, 11, 1, 2, 15)},
        {schedule({0}, 120, 180), local(2026, 3, 29, 1, 59), local(2026, 4, 5, 2, 0)},
        {schedule({0}, 120, 180), local(2026, 10, 25, 0, 30).addSecs(2 * 3600), local(2026, 11, 1, 2, 0)},
    };
    for (const Case& c : cases) {
        const auto next = StateStore::nextStart(c.rule, c.after, berlin);
        // Both sides must agree on having a value before the checks below dereference them.
        ASSERT_EQ(next.has_value(), c.expected.has_value()) << c.after.toString().toStdString();
        if (next) {
            EXPECT_EQ(*next, *c.expected) << next->toString().toStdString();
            EXPECT_EQ(next->toTimeZone(berlin).time(), c.expected->toTimeZone(berlin).time());
        }
    }
}

// The focus schedules and the block schedules share one weekly arithmetic: the same moments are in their
// windows, and they start at the same times except where the schedule poll makes no start (a window the
// clock skips whole, the second reading of a repeated start; see NextStart).
TEST(ScheduleTiming, StoreAndResolverAgree)
{
    // The moments crowd around both clock changes. On 25 October 02:30 is read twice, so a local
    // time cannot name both readings, and an hour of elapsed time is added to reach a further
    // moment.
    const QDateTime moments[] = {
        local(2026, 3, 28, 12, 0),
        local(2026, 3, 29, 1, 59),
        local(2026, 3, 29, 3, 0),
        local(2026, 3, 29, 3, 30),
        local(2026, 10, 24, 23, 0),
        local(2026, 10, 25, 2, 30),
        local(2026, 10, 25, 2, 30).addSecs(3600),
        local(2026, 3, 2, 9, 0),
        local(2026, 3, 1, 23, 59),
    };
    const FocusSchedule schedules[] = {
        schedule({0}, 150, 200),  schedule({0, 6}, 150, 150), schedule({0}, 120, 180),
        schedule({6}, 1320, 150), schedule({0, 1}, 540, 600), schedule({0, 1, 2, 3, 4, 5, 6}, 1380, 60),
        schedule({1}, 1440, -60),
    };
    for (const FocusSchedule& focus : schedules) {
        // The same days and minutes in the block schedules' form, so that a difference can come
        // only from the arithmetic.
        const ScheduleRule rule(focus.id, focus.days, focus.window(), focus.label);
        for (const QDateTime& at : moments) {
            const std::string where = at.toString(Qt::ISODate).toStdString() + " " +
                                      QString::number(focus.startMin).toStdString() + "-" +
                                      QString::number(focus.endMin).toStdString();
            // This picks out the window from 02:00 to 03:00, which the clock skips whole in March.
            // Only its start goes uncompared; whether a moment is in the window is still checked
            // for it.
            const bool skippedOrRepeated = focus.startMin == 120;
            if (!skippedOrRepeated) {
                EXPECT_EQ(StateStore::nextStart(focus, at, berlin), ScheduleResolver::nextStart(rule, at, berlin))
                    << where;
            }
            EXPECT_EQ(StateStore::isInWindow(focus, at, berlin), rule.isActive(at, berlin)) << where;
        }
    }
}

// A scheduled session lasts until the end of the window occurrence it starts in, at least a minute.
TEST(ScheduleTiming, ScheduledSessionsEndWithTheirOccurrence)
{
    struct Case {
        const char* name;
        FocusSchedule rule;
        QDateTime at;
        QDate occurrence;
        qint64 seconds;
    };
    const std::vector<qint64> everyDay{0, 1, 2, 3, 4, 5, 6};
    // The date is the day the occurrence began, not the day of the moment: at 05:58 on 8 March the
    // window from 22:00 still belongs to the 7th, with 120 seconds left. For Monday's own small
    // hours this gives Sunday, though Sunday is not listed. Lengths are elapsed time, so 22:00 to
    // 06:00 across the March change is 7 hours, not 8. With 30 seconds left the result is raised
    // to 60.
    const Case cases[] = {
        {"late in an afternoon window", schedule({1, 2, 3, 4, 5}, 900, 1020), local(2026, 3, 4, 16, 50),
         QDate(2026, 3, 4), 600},
        {"at its start", schedule({1, 2, 3, 4, 5}, 900, 1020), local(2026, 3, 4, 15, 0).addSecs(2), QDate(2026, 3, 4),
         7198},
        {"overnight before midnight", schedule(everyDay, 1320, 360), local(2026, 3, 7, 23, 0), QDate(2026, 3, 7),
         7 * 3600},
        {"overnight after midnight", schedule(everyDay, 1320, 360), local(2026, 3, 8, 5, 58), QDate(2026, 3, 7), 120},
        {"ending at midnight", schedule(everyDay, 1320, 0), local(2026, 3, 7, 23, 30), QDate(2026, 3, 7), 1800},
        {"all day on Saturday", schedule({0, 6}, 0, 0), local(2026, 3, 7, 10, 0), QDate(2026, 3, 7), 14 * 3600},
        {"all day on Sunday", schedule({0, 6}, 0, 0), local(2026, 3, 8, 0, 0), QDate(2026, 3, 8), 24 * 3600},
        {"all day saved at 23:59", schedule({0}, 0, 0), local(2026, 3, 1, 23, 59), QDate(2026, 3, 1), 60},
        {"half a minute before the end", schedule({0}, 0, 0), local(2026, 3, 1, 23, 59).addSecs(30), QDate(2026, 3, 1),
         60},
        {"a day of 23 hours", schedule({0}, 0, 0), local(2026, 3, 29, 0, 0), QDate(2026, 3, 29), 23 * 3600},
        {"overnight into summer time", schedule({6}, 1320, 360), local(2026, 3, 28, 22, 0), QDate(2026, 3, 28),
         7 * 3600},
        {"a listed day's own small hours", schedule({1}, 1320, 120), local(2026, 3, 2, 1, 0), QDate(2026, 3, 1), 3600},
    };
    for (const Case& c : cases) {
        const auto occurrence = StateStore::occurrence(c.rule, c.at, berlin);
        ASSERT_TRUE(occurrence) << c.name;
        EXPECT_EQ(occurrence->date, c.occurrence) << c.name;
        EXPECT_EQ(StateStore::scheduledSeconds(c.rule, c.at, berlin), c.seconds) << c.name;
    }
    // The window ends at 10:00 and that minute is outside it, so there is no occurrence to date.
    EXPECT_FALSE(StateStore::occurrence(schedule({1}, 540, 600), local(2026, 3, 2, 10, 0), berlin));
}

TEST(ScheduleTiming, DurationAndOverlap)
{
    // Equal start and end count as 1440 minutes, not 0. An overnight window adds its two parts:
    // 1320 to 120 is 120 minutes before midnight and 120 after.
    EXPECT_EQ(StateStore::durationMinutes(schedule({1}, 480, 480)), 1440);
    EXPECT_EQ(StateStore::durationMinutes(schedule({1}, 540, 600)), 60);
    EXPECT_EQ(StateStore::durationMinutes(schedule({1}, 1320, 120)), 240);
    EXPECT_EQ(StateStore::durationMinutes(schedule({1}, 1440, -60)), 1380);
    // Overlap needs a shared day and shared minutes, here Tuesday 09:30 to 10:00. Windows that
    // only touch at 600 do not overlap, and a disabled rule is compared like an enabled one.
    EXPECT_TRUE(StateStore::schedulesOverlap(schedule({1, 2}, 540, 600), schedule({2}, 570, 660)));
    EXPECT_FALSE(StateStore::schedulesOverlap(schedule({1}, 540, 600), schedule({2}, 540, 600)));
    EXPECT_FALSE(StateStore::schedulesOverlap(schedule({1}, 540, 600), schedule({1}, 600, 660)));
    EXPECT_TRUE(StateStore::schedulesOverlap(schedule({1}, 540, 600, false), schedule({1}, 550, 560)));
}

TEST_F(ScheduleTest, ActiveAndNextScheduleFollowTheUserAndListOrder)
{
    AppState state;
    FocusSchedule bob = schedule({1}, 540, 600);
    bob.id = QStringLiteral("bob");
    bob.user = QStringLiteral("bob");
    FocusSchedule first = schedule({1}, 600, 660);
    first.id = QStringLiteral("first");
    FocusSchedule second = schedule({1}, 600, 700);
    second.id = QStringLiteral("second");
    FocusSchedule now = schedule({1}, 0, 1439);
    now.id = QStringLiteral("now");
    now.user = QString();
    // List order decides when several windows hold at once. At 10:00 bob's has just ended while
    // first, second and now all hold, so first wins; with first switched off, second does.
    state.focusSchedules = {bob, first, second, now};
    auto store = makeStore(state); // the clock stands at Monday 2026-03-02 09:00 UTC = 10:00 in Berlin
    ASSERT_TRUE(store->activeSchedule());
    EXPECT_EQ(store->activeSchedule()->id, QStringLiteral("first"));
    store->toggleSchedule(QStringLiteral("first"));
    EXPECT_EQ(store->activeSchedule()->id, QStringLiteral("second"));
    // A start must lie strictly after the present, so second, which starts at this very minute,
    // counts for next Monday only.
    const auto next = store->nextSchedule();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->rule.id, QStringLiteral("now")); // next Monday 00:00 comes before next Monday 10:00
}

TEST_F(ScheduleTest, ScheduleEditingToasts)
{
    auto store = makeStore();
    FocusSchedule s = schedule({1}, 540, 600);
    store->addSchedule(s);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已添加定时专注规则")));
    s.label = QStringLiteral("新");
    store->updateSchedule(s);
    EXPECT_EQ(store->state().focusSchedules.at(0).label, QStringLiteral("新"));
    FocusSchedule unknown = s;
    unknown.id = QStringLiteral("unknown");
    // The toast may already carry the text expected next, so it is cleared to show that the
    // following update sets it. An id not in the list is announced like any update but adds no
    // rule.
    store->clearToast();
    store->updateSchedule(unknown);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已更新定时专注规则")));
    EXPECT_EQ(store->state().focusSchedules.size(), 1u);
    store->removeSchedule(QStringLiteral("nothing"));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已删除定时专注规则")));
    store->removeSchedule(s.id);
    EXPECT_TRUE(store->state().focusSchedules.empty());
}

TEST_F(ScheduleTest, Themes)
{
    auto store = makeStore();
    // Surrounding blanks are trimmed, the wide U+3000 space included, so this label is empty and
    // is dropped without a toast.
    store->addTheme(QStringLiteral(" \t\u3000"));
    EXPECT_FALSE(store->toast().has_value());
    store->addTheme(QStringLiteral("学习"));
    EXPECT_FALSE(store->toast().has_value());
    // The label is trimmed before it is stored, and a new theme becomes the chosen one at once.
    store->addTheme(QStringLiteral("  写作 "));
    EXPECT_EQ(store->state().themes.last(), QStringLiteral("写作"));
    EXPECT_EQ(store->state().focusConfig.theme, QStringLiteral("写作"));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已添加主题")));
    // Labels take the present count, so each differs from the last: at 19 themes, t19 brings the
    // list to 20. The loop relies on each add being accepted, since a refused one would leave the
    // size as it was.
    while (store->state().themes.size() < 20)
        store->addTheme(QStringLiteral("t%1").arg(store->state().themes.size()));
    store->addTheme(QStringLiteral("学习")); // the limit is checked before the duplicate
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("主题最多 20 个")));

    // Adding the filler themes moved the choice, so it is set again here. Removing the chosen
    // theme must make the choice fall back to one still in the list.
    store->setFocusConfig([](FocusConfig& c) { c.theme = QStringLiteral("写作"); });
    store->removeTheme(QStringLiteral("写作"));
    EXPECT_EQ(store->state().focusConfig.theme, QStringLiteral("学习"));
    // A copy, since removeTheme() changes the store's list during the loop. Once no theme is left,
    // the chosen theme is empty too.
    const QStringList all = store->state().themes;
    for (const QString& label : all)
        store->removeTheme(label);
    EXPECT_EQ(store->state().focusConfig.theme, QString());
}

TEST_F(ScheduleTest, ConfigurationChanges)
{
    auto store = makeStore();
    // The setters take a function that edits the value handed to it. All four changes are checked
    // at the end, so a later one that undid an earlier one would show.
    store->setSettings([](Settings& s) { s.penalty = 99; });
    store->setFocusConfig([](FocusConfig& c) { c.oneoffMinutes = 90; });
    store->navigate(ViewID::Blocklist);
    store->toggleTheme();
    EXPECT_EQ(store->state().settings.penalty, 99);
    EXPECT_EQ(store->state().focusConfig.oneoffMinutes, 90);
    EXPECT_EQ(store->state().view, ViewID::Blocklist);
    EXPECT_EQ(store->state().theme, AppTheme::Light);
}
