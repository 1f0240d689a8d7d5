#include "store_fixture.h"

using namespace tolvane;
using test::StoreTest;

namespace {

const QTimeZone berlin("Europe/Berlin");

QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin);
}

FocusSchedule schedule(std::vector<qint64> days, qint64 start, qint64 end, bool enabled = true)
{
    return FocusSchedule{QStringLiteral("s"),    std::move(days),         start,   end,
                         QStringLiteral("计划"), ProtectionLevel::Regret, enabled, std::nullopt};
}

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
    const Case cases[] = {
        {schedule({1}, 540, 600), local(2026, 3, 2, 9, 0), local(2026, 3, 9, 9, 0)}, // strictly after: next week
        {schedule({1}, 540, 600), local(2026, 3, 2, 8, 59), local(2026, 3, 2, 9, 0)},
        {schedule({3, 5}, 540, 600), local(2026, 3, 2, 12, 0), local(2026, 3, 4, 9, 0)},
        {schedule({}, 540, 600), local(2026, 3, 2, 12, 0), std::nullopt},
        {schedule({2}, 480, 480), local(2026, 3, 2, 12, 0), local(2026, 3, 3, 0, 0)}, // all day: midnight
        // Across the spring change (29 March 2026) and the autumn change (25 October 2026): local 09:00.
        {schedule({1}, 540, 600), local(2026, 3, 27, 12, 0), local(2026, 3, 30, 9, 0)},
        {schedule({1}, 540, 600), local(2026, 10, 23, 12, 0), local(2026, 10, 26, 9, 0)},
        // A start inside the skipped hour comes right after the gap.
        {schedule({0}, 150, 200), local(2026, 3, 28, 12, 0), local(2026, 3, 29, 3, 30)},
    };
    for (const Case& c : cases) {
        const auto next = StateStore::nextStart(c.rule, c.after, berlin);
        ASSERT_EQ(next.has_value(), c.expected.has_value()) << c.after.toString().toStdString();
        if (next) {
            EXPECT_EQ(*next, *c.expected) << next->toString().toStdString();
            EXPECT_EQ(next->toTimeZone(berlin).time(), c.expected->toTimeZone(berlin).time());
        }
    }
}

TEST(ScheduleTiming, DurationAndOverlap)
{
    EXPECT_EQ(StateStore::durationMinutes(schedule({1}, 480, 480)), 1440);
    EXPECT_EQ(StateStore::durationMinutes(schedule({1}, 540, 600)), 60);
    EXPECT_EQ(StateStore::durationMinutes(schedule({1}, 1320, 120)), 240);
    EXPECT_EQ(StateStore::durationMinutes(schedule({1}, 1440, -60)), 1380);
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
    state.focusSchedules = {bob, first, second, now};
    auto store = makeStore(state); // the clock stands at Monday 2026-03-02 09:00 UTC = 10:00 in Berlin
    ASSERT_TRUE(store->activeSchedule());
    EXPECT_EQ(store->activeSchedule()->id, QStringLiteral("first"));
    store->toggleSchedule(QStringLiteral("first"));
    EXPECT_EQ(store->activeSchedule()->id, QStringLiteral("second"));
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
    store->addTheme(QStringLiteral(" \t\u3000"));
    EXPECT_FALSE(store->toast().has_value());
    store->addTheme(QStringLiteral("学习"));
    EXPECT_FALSE(store->toast().has_value());
    store->addTheme(QStringLiteral("  写作 "));
    EXPECT_EQ(store->state().themes.last(), QStringLiteral("写作"));
    EXPECT_EQ(store->state().focusConfig.theme, QStringLiteral("写作"));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已添加主题")));
    while (store->state().themes.size() < 20)
        store->addTheme(QStringLiteral("t%1").arg(store->state().themes.size()));
    store->addTheme(QStringLiteral("学习")); // the limit is checked before the duplicate
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("主题最多 20 个")));

    store->setFocusConfig([](FocusConfig& c) { c.theme = QStringLiteral("写作"); });
    store->removeTheme(QStringLiteral("写作"));
    EXPECT_EQ(store->state().focusConfig.theme, QStringLiteral("学习"));
    const QStringList all = store->state().themes;
    for (const QString& label : all)
        store->removeTheme(label);
    EXPECT_EQ(store->state().focusConfig.theme, QString());
}

TEST_F(ScheduleTest, ConfigurationChanges)
{
    auto store = makeStore();
    store->setSettings([](Settings& s) { s.penalty = 99; });
    store->setFocusConfig([](FocusConfig& c) { c.oneoffMinutes = 90; });
    store->navigate(ViewID::Blocklist);
    store->toggleTheme();
    EXPECT_EQ(store->state().settings.penalty, 99);
    EXPECT_EQ(store->state().focusConfig.oneoffMinutes, 90);
    EXPECT_EQ(store->state().view, ViewID::Blocklist);
    EXPECT_EQ(store->state().theme, AppTheme::Light);
}
