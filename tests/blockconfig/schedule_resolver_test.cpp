/*
 * Checks ScheduleResolver against small configurations whose rules, breaks and users overlap, with
 * berlin() as the zone. configWith joins the rules and breaks of a case to one shared list of
 * categories, and the larger tests walk a table of cases and compare each result with it. Resolve
 * covers the state at one moment, while NextChange, NextStart and NextOpening cover the search
 * forward in time, the first two also across the nights in 2026 when Berlin changes its clocks.
 * The shared rules and breaks are constants, and the helpers that vary a rule work on a copy.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "blockconfig/block_schedule_support.h"
#include "blockconfig/schedule_resolver.h"

namespace tolvane {
namespace {

using test::berlin;
using test::berlinTime;
using test::rule;
using test::utcTime;
using test::weekTime;

constexpr int h = 60; // minutes per hour, for readable windows
// Day numbers run from 0 for Sunday to 6 for Saturday, so workdays are Monday to Friday. Both
// lists must stay above the rules built from them, because these objects are initialised in the
// order of their definition.
const std::vector<qint64> everyDay{0, 1, 2, 3, 4, 5, 6};
const std::vector<qint64> workdays{1, 2, 3, 4, 5};

QStringList texts(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* text : list)
        result.append(QString::fromUtf8(text));
    return result;
}

std::vector<QString> idsOf(const std::vector<ScheduleRule>& rules)
{
    std::vector<QString> ids;
    for (const ScheduleRule& r : rules)
        ids.push_back(r.id);
    return ids;
}

std::vector<BlockCategory> categories()
{
    return {
        BlockCategory(QStringLiteral("social"), QStringLiteral("Social"), texts({"weibo.com", "twitter.com"}),
                      texts({"WeChat", "Slack"})),
        BlockCategory(QStringLiteral("video"), QStringLiteral("Video"),
                      texts({"youtube.com", "twitter.com", "bilibili.com"}), texts({"mpv"})),
        // U+1F600 is stored as two UTF-16 units below U+FF01, but its code point is above it; the long ones
        // differ only after their first eight units.
        BlockCategory(QStringLiteral("games"), QStringLiteral("Games"),
                      texts({"\U0001F600.games", "\uFF01.games", "games.com", "Games.com", "games.example/\U0001F600",
                             "games.example", "games.example/\uFF01"}),
                      texts({"steam"})),
        // Shadowed by the first "social": only a rule for every category reaches it.
        BlockCategory(QStringLiteral("social"), QStringLiteral("Social 2"), texts({"shadowed.com"}), texts({"Shadow"})),
    };
}

BlockConfig configWith(std::vector<ScheduleRule> schedules, std::vector<ScheduleBreak> breaks = {})
{
    BlockConfig config;
    config.categories = categories();
    config.schedules = std::move(schedules);
    config.breaks = std::move(breaks);
    return config;
}

// Takes the rule by value, so the rule passed in stays free of a user. When resolving, a rule with
// a user counts only if exactly that name is asked for.
ScheduleRule owned(ScheduleRule r, const QString& user)
{
    r.user = user;
    return r;
}

ScheduleRule disabled(ScheduleRule r)
{
    r.enabled = false;
    return r;
}

// Equal start and end minutes mean the whole day, as in the pause from 0 to 0 in NextChange. A
// break with an empty day list is never on.
ScheduleBreak pause(const QString& id, const std::vector<qint64>& days, int startMin, int endMin)
{
    return ScheduleBreak(id, days, TimeWindow(startMin, endMin), QString());
}

const ScheduleRule office = rule("office", workdays, 9 * h, 17 * h, QStringLiteral("social"));
// Overlaps office on workdays from 16:00 to 17:00. It has the stricter mode but the weaker
// protection, so a combined result must take Frozen from here and Regret from office.
const ScheduleRule evening =
    rule("evening", everyDay, 16 * h, 23 * h, QStringLiteral("video"), BlockMode::Frozen, ProtectionLevel::None);
// Its hour on Monday lies inside office, so both are active at 10:30 and Strict must win over
// Regret.
const ScheduleRule everything =
    rule("everything", {1}, 10 * h, 11 * h, std::nullopt, BlockMode::Exit, ProtectionLevel::Strict);
const ScheduleRule unknown = rule("unknown", {2}, 9 * h, 10 * h, QStringLiteral("nope"));
const ScheduleRule mine = owned(rule("mine", {3}, 9 * h, 10 * h, QStringLiteral("video")), QStringLiteral("li"));
// The end, minute 120, is below the start, minute 1320, so the window runs past midnight. Only
// Monday is listed, and the time up to 02:00 on Tuesday still belongs to it.
const ScheduleRule night = rule("night", {1}, 22 * h, 2 * h, QStringLiteral("games"));
const ScheduleBreak lunch = pause("lunch", workdays, 12 * h, 13 * h);
// Unlike lunch it also falls on the weekend, when office is off, which gives a break with no rule
// to interrupt.
const ScheduleBreak dailyLunch = pause("daily", everyDay, 12 * h, 13 * h);

TEST(ScheduleResolverTest, EmptyConfiguration)
{
    const BlockConfig empty;
    const QDateTime at = weekTime(2, 10, 0);
    EXPECT_EQ(ScheduleResolver::resolve(empty, at, QStringLiteral("li"), berlin()), ResolvedBlock::inactive());
    EXPECT_TRUE(ScheduleResolver::activeSchedules(empty, at, std::nullopt, berlin()).empty());
    EXPECT_TRUE(ScheduleResolver::activeBreaks(empty, at, berlin()).empty());
    EXPECT_EQ(ScheduleResolver::nextChange(empty, at, std::nullopt, berlin()), std::nullopt);
    EXPECT_EQ(ScheduleResolver::nextOpening(empty, at, std::nullopt, berlin()), std::nullopt);

    // Pins the values that the cases without an active rule are compared with in Resolve.
    const ResolvedBlock inactive = ResolvedBlock::inactive();
    EXPECT_FALSE(inactive.isActive());
    EXPECT_EQ(inactive.mode, BlockMode::Exit);
    EXPECT_EQ(inactive.protection, ProtectionLevel::None);
}

TEST(ScheduleResolverTest, Resolve)
{
    // On Tuesday at 16:30, minute 990, office (540 to 1020) and evening (960 to 1380) are both on:
    // social gives two sites, video three, and twitter.com is in both, so four remain. The end
    // minute is outside a window, so lunch is over at 13:00 and night at 02:00. Sorting goes by
    // code point: G (U+0047) comes before b (U+0062), and U+FF01 before U+1F600, although the
    // latter's first UTF-16 unit, D83D, is the smaller one.
    const struct {
        const char* name;
        BlockConfig config;
        QDateTime at;
        std::optional<QString> user;
        QStringList websites;
        QStringList apps;
        // In the order of the configuration, not of the start: everything begins an hour after
        // office and still comes first when listed first.
        std::vector<QString> ruleIds;
        bool onBreak;
        BlockMode mode;
        ProtectionLevel protection;
    } cases[] = {
        {"nothing active",
         configWith({office, evening}),
         weekTime(6, 10, 0),
         std::nullopt,
         {},
         {},
         {},
         false,
         BlockMode::Exit,
         ProtectionLevel::None},
        {"one rule; a repeated category id counts once",
         configWith({office}),
         weekTime(2, 11, 0),
         std::nullopt,
         texts({"twitter.com", "weibo.com"}),
         texts({"Slack", "WeChat"}),
         {"office"},
         false,
         BlockMode::Exit,
         ProtectionLevel::Regret},
        {"unknown category blocks nothing but counts",
         configWith({unknown}),
         weekTime(2, 9, 30),
         std::nullopt,
         {},
         {},
         {"unknown"},
         false,
         BlockMode::Exit,
         ProtectionLevel::Regret},
        {"overlapping rules: union without repeats, strictest of each",
         configWith({office, evening}),
         weekTime(2, 16, 30),
         std::nullopt,
         texts({"bilibili.com", "twitter.com", "weibo.com", "youtube.com"}),
         texts({"Slack", "WeChat", "mpv"}),
         {"office", "evening"},
         false,
         BlockMode::Frozen,
         ProtectionLevel::Regret},
        {"a rule without category: every category, sorted by code point",
         configWith({everything, office}),
         weekTime(1, 10, 30),
         std::nullopt,
         texts({"Games.com", "bilibili.com", "games.com", "games.example", "games.example/\uFF01",
                "games.example/\U0001F600", "shadowed.com", "twitter.com", "weibo.com", "youtube.com", "\uFF01.games",
                "\U0001F600.games"}),
         texts({"Shadow", "Slack", "WeChat", "mpv", "steam"}),
         {"everything", "office"},
         false,
         BlockMode::Exit,
         ProtectionLevel::Strict},
        {"break inside a rule still lists what to block",
         configWith({office}, {lunch}),
         weekTime(2, 12, 30),
         std::nullopt,
         texts({"twitter.com", "weibo.com"}),
         texts({"Slack", "WeChat"}),
         {"office"},
         true,
         BlockMode::Exit,
         ProtectionLevel::Regret},
        {"break over at its end",
         configWith({office}, {lunch}),
         weekTime(2, 13, 0),
         std::nullopt,
         texts({"twitter.com", "weibo.com"}),
         texts({"Slack", "WeChat"}),
         {"office"},
         false,
         BlockMode::Exit,
         ProtectionLevel::Regret},
        {"break without a rule",
         configWith({office}, {dailyLunch}),
         weekTime(6, 12, 30),
         std::nullopt,
         {},
         {},
         {},
         false,
         BlockMode::Exit,
         ProtectionLevel::None},
        {"rule of the user",
         configWith({mine}),
         weekTime(3, 9, 30),
         QStringLiteral("li"),
         texts({"bilibili.com", "twitter.com", "youtube.com"}),
         texts({"mpv"}),
         {"mine"},
         false,
         BlockMode::Exit,
         ProtectionLevel::Regret},
        {"rule of another user",
         configWith({mine}),
         weekTime(3, 9, 30),
         QStringLiteral("wang"),
         {},
         {},
         {},
         false,
         BlockMode::Exit,
         ProtectionLevel::None},
        {"rule of a user, resolved for nobody",
         configWith({mine}),
         weekTime(3, 9, 30),
         std::nullopt,
         {},
         {},
         {},
         false,
         BlockMode::Exit,
         ProtectionLevel::None},
        {"user names match exactly",
         configWith({mine}),
         weekTime(3, 9, 30),
         QStringLiteral("Li"),
         {},
         {},
         {},
         false,
         BlockMode::Exit,
         ProtectionLevel::None},
        {"across midnight, the next day",
         configWith({night}),
         weekTime(2, 1, 0),
         std::nullopt,
         texts({"Games.com", "games.com", "games.example", "games.example/\uFF01", "games.example/\U0001F600",
                "\uFF01.games", "\U0001F600.games"}),
         texts({"steam"}),
         {"night"},
         false,
         BlockMode::Exit,
         ProtectionLevel::Regret},
        {"across midnight, over",
         configWith({night}),
         weekTime(2, 2, 0),
         std::nullopt,
         {},
         {},
         {},
         false,
         BlockMode::Exit,
         ProtectionLevel::None},
        {"disabled rule",
         configWith({disabled(office)}),
         weekTime(2, 11, 0),
         std::nullopt,
         {},
         {},
         {},
         false,
         BlockMode::Exit,
         ProtectionLevel::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolvedBlock block = ScheduleResolver::resolve(c.config, c.at, c.user, berlin());
        EXPECT_EQ(block.websites, c.websites);
        EXPECT_EQ(block.apps, c.apps);
        EXPECT_EQ(idsOf(block.schedules), c.ruleIds);
        EXPECT_EQ(block.onBreak, c.onBreak);
        EXPECT_EQ(block.mode, c.mode);
        EXPECT_EQ(block.protection, c.protection);
        // A break suspends the block without clearing it: at 12:30 office is still listed with its
        // sites, but isActive is false.
        EXPECT_EQ(block.isActive(), !c.ruleIds.empty() && !c.onBreak);
        // The separate query must pick the same rules in the same order, and a break does not
        // shorten its list.
        EXPECT_EQ(idsOf(ScheduleResolver::activeSchedules(c.config, c.at, c.user, berlin())), c.ruleIds);
        // Without an active rule the whole value is the inactive one, so a break on its own leaves
        // no mark in it.
        if (c.ruleIds.empty()) {
            EXPECT_EQ(block, ResolvedBlock::inactive());
        }
    }
}

TEST(ScheduleResolverTest, ActiveBreaksKeepTheirOrder)
{
    // Starts an hour before lunch yet is expected after it, so breaks come in configuration order.
    // At 12:00 lunch has just begun, and its first minute already counts.
    const ScheduleBreak early = pause("early", {2}, 11 * h, 13 * h);
    const ScheduleBreak none = pause("none", {}, 0, 0);
    const BlockConfig config = configWith({}, {lunch, none, early, dailyLunch});
    std::vector<QString> ids;
    for (const ScheduleBreak& b : ScheduleResolver::activeBreaks(config, weekTime(2, 12, 0), berlin()))
        ids.push_back(b.id);
    EXPECT_EQ(ids, (std::vector<QString>{"lunch", "early", "daily"}));
}

TEST(ScheduleResolverTest, Strictness)
{
    // The ranks rise with the level, so the larger number is the stricter protection: Regret with
    // 1 beats None with 0 where office and evening overlap.
    EXPECT_EQ(ScheduleResolver::strictness(ProtectionLevel::None), 0);
    EXPECT_EQ(ScheduleResolver::strictness(ProtectionLevel::Regret), 1);
    EXPECT_EQ(ScheduleResolver::strictness(ProtectionLevel::Strict), 2);
}

TEST(ScheduleResolverTest, NextChange)
{
    const ScheduleRule fivepast = rule("fivepast", everyDay, 10 * h + 5, 11 * h);
    const ScheduleRule allDay = rule("allday", everyDay, 0, 0);
    const ScheduleRule morning = rule("morning", everyDay, 9 * h, 10 * h);
    // On 29 March 2026 the clock jumps from 02:00 to 03:00, so 02:30 never comes. The first time
    // shown inside the window is 03:00, and the change is expected there.
    const ScheduleRule skipped = rule("skipped", everyDay, 2 * h + 30, 3 * h + 30);
    // On 25 October 2026 the hour from 02:00 is shown twice, beginning at 00:00 and at 01:00 UTC.
    // At 00:50 UTC, the first 02:50, the window is over, and it opens again at 01:30 UTC.
    const ScheduleRule repeated = rule("repeated", everyDay, 2 * h + 30, 2 * h + 45);
    const ScheduleRule first = rule("x", {2}, 9 * h, 10 * h);
    const ScheduleRule second = rule("y", {2}, 10 * h, 11 * h);
    // Like second it follows first without a gap, but the id stays x. So 10:00 passes as no
    // change, and the answer is 11:00, when the rule ends.
    ScheduleRule sameId = second;
    sameId.id = QStringLiteral("x");

    // The search goes in whole minutes from the start: from 10:00:30 an opening at 10:05 is
    // reported as 10:05:30. A break matters only inside a rule, so from Saturday 10:00 the daily
    // pause at 12:00 is passed over and the answer is office on Monday at 09:00, written as this
    // week's Monday plus seven days.
    const struct {
        const char* name;
        BlockConfig config;
        QDateTime from;
        std::optional<QString> user;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"probes keep the seconds of the start", configWith({fivepast}), weekTime(2, 10, 0, 30), std::nullopt,
         weekTime(2, 10, 5, 30)},
        {"on a whole minute", configWith({fivepast}), weekTime(2, 10, 0), std::nullopt, weekTime(2, 10, 5)},
        {"an active rule ends", configWith({fivepast}), weekTime(2, 10, 30), std::nullopt, weekTime(2, 11, 0)},
        {"always on", configWith({allDay}), weekTime(2, 10, 0), std::nullopt, std::nullopt},
        {"always on a break", configWith({allDay}, {pause("all", everyDay, 0, 0)}), weekTime(2, 10, 0), std::nullopt,
         std::nullopt},
        {"a break inside a rule begins", configWith({office}, {lunch}), weekTime(2, 11, 0), std::nullopt,
         weekTime(2, 12, 0)},
        {"a break inside a rule ends", configWith({office}, {lunch}), weekTime(2, 12, 10), std::nullopt,
         weekTime(2, 13, 0)},
        {"breaks without a rule are no change", configWith({office}, {dailyLunch}), weekTime(6, 10, 0), std::nullopt,
         weekTime(1, 9, 0).addDays(7)},
        {"another rule takes over", configWith({first, second}), weekTime(2, 9, 30), std::nullopt, weekTime(2, 10, 0)},
        {"a rule of the same id takes over", configWith({first, sameId}), weekTime(2, 9, 30), std::nullopt,
         weekTime(2, 11, 0)},
        {"overlapping rules, the second starts", configWith({office, evening}), weekTime(2, 15, 0), std::nullopt,
         weekTime(2, 16, 0)},
        {"another user's rule", configWith({mine}), weekTime(3, 8, 0), QStringLiteral("wang"), std::nullopt},
        {"the user's rule", configWith({mine}), weekTime(3, 8, 0), QStringLiteral("li"), weekTime(3, 9, 0)},
        {"disabled rule", configWith({disabled(office)}), weekTime(2, 8, 0), std::nullopt, std::nullopt},
        {"across midnight", configWith({night}), weekTime(1, 23, 0), std::nullopt, weekTime(2, 2, 0)},
        // The clocks go forward overnight: 09:00 is 20 hours after Saturday 12:00, not 21.
        {"March, over the change", configWith({morning}), berlinTime(2026, 3, 28, 12, 0), std::nullopt,
         berlinTime(2026, 3, 29, 9, 0)},
        {"October, over the change", configWith({morning}), berlinTime(2026, 10, 24, 12, 0), std::nullopt,
         berlinTime(2026, 10, 25, 9, 0)},
        {"March, a start the clock skips", configWith({skipped}), berlinTime(2026, 3, 29, 0, 0), std::nullopt,
         berlinTime(2026, 3, 29, 3, 0)},
        {"October, the hour shown twice", configWith({repeated}), utcTime(2026, 10, 25, 0, 50), std::nullopt,
         utcTime(2026, 10, 25, 1, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // QDateTime compares moments whatever their zones, so an expected time in UTC can match a
        // result in Berlin time. For October it also settles which 02:30 is meant.
        EXPECT_EQ(ScheduleResolver::nextChange(c.config, c.from, c.user, berlin()), c.expected);
    }
}

TEST(ScheduleResolverTest, NextStart)
{
    const ScheduleRule monday = rule("monday", {1}, 9 * h, 17 * h);
    const ScheduleRule wednesday = rule("wednesday", {3}, 0, 0);
    const ScheduleRule sunday = rule("sunday", {0}, 9 * h, 10 * h);
    // Start and end are equal, so the rule holds all day and starts at midnight, not at 05:00.
    const ScheduleRule sundayAllDay = rule("sundayAllDay", {0}, 5 * h, 5 * h);
    const ScheduleRule skipped = rule("skipped", {0}, 2 * h + 30, 4 * h);
    const ScheduleRule noDays = rule("none", {}, 9 * h, 10 * h);
    // Minute 2000 is 1440 + 560, so Monday's window opens 560 minutes into Tuesday, at 09:20.
    ScheduleRule unreduced = monday;
    unreduced.window = TimeWindow::unwrapped(2000, 2100); // as a decoded window may be

    // nextStart looks at days and window alone; leaving out disabled rules and those of other
    // users is expected of nextOpening. The start must lie after the given moment, so Monday 09:00
    // gives the Monday after. In October 02:30 comes at 00:30 and 01:30 UTC, and asking from 00:45
    // UTC gives the second. An invalid moment gives no start.
    const struct {
        const char* name;
        ScheduleRule rule;
        QDateTime after;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"later the same day", monday, weekTime(1, 8, 0), weekTime(1, 9, 0)},
        {"a start equal to the moment does not count", monday, weekTime(1, 9, 0), weekTime(1, 9, 0).addDays(7)},
        {"after the start", monday, weekTime(1, 10, 0), weekTime(1, 9, 0).addDays(7)},
        {"a later weekday", monday, weekTime(6, 23, 59), weekTime(1, 9, 0).addDays(7)},
        {"all day starts at midnight", wednesday, weekTime(1, 10, 0), weekTime(3, 0, 0)},
        {"all day, at midnight", wednesday, weekTime(3, 0, 0), weekTime(3, 0, 0).addDays(7)},
        {"no days", noDays, weekTime(1, 8, 0), std::nullopt},
        {"disabled rules still start", disabled(monday), weekTime(1, 8, 0), weekTime(1, 9, 0)},
        {"other users' rules still start", owned(monday, QStringLiteral("li")), weekTime(1, 8, 0), weekTime(1, 9, 0)},
        {"minutes beyond the day run into the next", unreduced, weekTime(1, 0, 0), weekTime(2, 9, 20)},
        {"March: 09:00 on the day the clock goes forward", sunday, berlinTime(2026, 3, 28, 10, 0),
         berlinTime(2026, 3, 29, 9, 0)},
        {"October: 09:00 on the day the clock goes back", sunday, berlinTime(2026, 10, 24, 10, 0),
         berlinTime(2026, 10, 25, 9, 0)},
        {"March: all day from midnight", sundayAllDay, berlinTime(2026, 3, 28, 10, 0), berlinTime(2026, 3, 29, 0, 0)},
        {"March: a skipped time starts when the clock jumps", skipped, berlinTime(2026, 3, 28, 10, 0),
         berlinTime(2026, 3, 29, 3, 0)},
        {"October: the first of a time shown twice", skipped, berlinTime(2026, 10, 24, 10, 0),
         utcTime(2026, 10, 25, 0, 30)},
        {"October: the second of a time shown twice", skipped, utcTime(2026, 10, 25, 0, 45),
         utcTime(2026, 10, 25, 1, 30)},
        {"the week after a change keeps its wall time", sunday, berlinTime(2026, 3, 29, 10, 0),
         berlinTime(2026, 4, 5, 9, 0)},
        {"no moment", monday, QDateTime(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScheduleResolver::nextStart(c.rule, c.after, berlin()), c.expected);
    }
}

TEST(ScheduleResolverTest, NextOpening)
{
    const ScheduleRule nine = rule("nine", {2}, 9 * h, 10 * h);
    // Shares its start with nine but ends two hours later. Listed first it wins, so the place in
    // the list settles the tie, not the earlier end.
    const ScheduleRule alsoNine = rule("alsoNine", {2}, 9 * h, 12 * h);
    const ScheduleRule eight = rule("eight", {2}, 8 * h, 9 * h);

    // From Tuesday 07:00 eight wins with 08:00 although nine is listed first. A rule that is
    // already on does not open now: nine, asked at 09:30, answers with the next Tuesday.
    const struct {
        const char* name;
        std::vector<ScheduleRule> schedules;
        QDateTime from;
        std::optional<QString> user;
        const char* expectedId; // nullptr: none
        QDateTime expectedAt;
    } cases[] = {
        {"earliest wins, whatever the order",
         {nine, eight},
         weekTime(2, 7, 0),
         std::nullopt,
         "eight",
         weekTime(2, 8, 0)},
        {"a tie goes to the earlier in the list",
         {alsoNine, nine},
         weekTime(2, 7, 0),
         std::nullopt,
         "alsoNine",
         weekTime(2, 9, 0)},
        {"a disabled rule is never chosen",
         {disabled(eight), nine},
         weekTime(2, 7, 0),
         std::nullopt,
         "nine",
         weekTime(2, 9, 0)},
        {"only disabled rules", {disabled(eight)}, weekTime(2, 7, 0), std::nullopt, nullptr, {}},
        {"another user's rule is skipped",
         {owned(eight, QStringLiteral("li")), nine},
         weekTime(2, 7, 0),
         QStringLiteral("wang"),
         "nine",
         weekTime(2, 9, 0)},
        {"the user's own rule",
         {owned(eight, QStringLiteral("li")), nine},
         weekTime(2, 7, 0),
         QStringLiteral("li"),
         "eight",
         weekTime(2, 8, 0)},
        {"an active rule reports its next start",
         {nine},
         weekTime(2, 9, 30),
         std::nullopt,
         "nine",
         weekTime(2, 9, 0).addDays(7)},
        {"rules without days never open", {rule("none", {}, 0, 0)}, weekTime(2, 7, 0), std::nullopt, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto opening = ScheduleResolver::nextOpening(configWith(c.schedules), c.from, c.user, berlin());
        if (!c.expectedId) {
            EXPECT_EQ(opening, std::nullopt);
            continue;
        }
        // Leaves the test when there is no opening, so the lines below never read an empty
        // optional; the remaining cases then do not run.
        ASSERT_TRUE(opening);
        EXPECT_EQ(opening->rule.id, QString::fromUtf8(c.expectedId));
        EXPECT_EQ(opening->at, c.expectedAt);
    }
}

} // namespace
} // namespace tolvane
