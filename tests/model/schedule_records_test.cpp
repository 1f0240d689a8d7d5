/*
 * Covers the time window, the focus configuration, the running session and the recurring schedule:
 * their arithmetic and their JSON. Minutes count from midnight. A window built in code is wrapped
 * into one day, whereas decoded minutes are kept exactly as stored; a schedule wraps them only
 * when asked for its window(). Configuration, session and schedule replace a bad member by its
 * default, but a window with a bad member is rejected altogether.
 */
#include "decode_support.h"
#include "model/focus_config.h"
#include "model/focus_schedule.h"
#include "model/focus_session.h"
#include "model/schedule_constants.h"
#include "model/time_window.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;
using test::decoded;

TEST(TimeWindow, ConstructionWraps)
{
    const TimeWindow wrapped(1440, -60);
    EXPECT_EQ(wrapped.startMin, 0);
    EXPECT_EQ(wrapped.endMin, 1380);
    // Despite its name, clamp wraps round the day instead of stopping at its ends. The result is
    // in 0 to 1439 for negative input too: -1 gives 1439, where the plain C++ remainder would give
    // -1.
    const std::pair<qint64, qint64> clamps[] = {{0, 0}, {1440, 0}, {1500, 60}, {-1, 1439}, {-1440, 0}, {2879, 1439}};
    for (const auto& [in, out] : clamps)
        EXPECT_EQ(TimeWindow::clamp(in), out) << in;
}

TEST(TimeWindow, Shapes)
{
    struct Case {
        qint64 start, end, duration;
        std::vector<std::pair<qint64, qint64>> intervals;
        std::vector<qint64> inside, outside;
        QString description;
    };
    // The start is inside and the end is outside. 22:00 to 02:00 is cut at midnight into 1320-1440
    // and 0-120, together 240 minutes. Equal ends mean the whole day, which contains any minute
    // asked for, even 5000 or -3. An end of 0 still gives a second interval, an empty one, so
    // minute 0 is outside.
    const Case cases[] = {
        {900, 1020, 120, {{900, 1020}}, {900, 1019}, {1020, 899}, QStringLiteral("15:00 – 17:00")},
        {1320,
         120,
         240,
         {{1320, 1440}, {0, 120}},
         {1320, 1439, 0, 119},
         {120, 1319},
         QStringLiteral("22:00 – 次日 02:00")},
        {480, 480, 1440, {{0, 1440}}, {0, 480, 5000, -3}, {}, QStringLiteral("全天")},
        {1320, 0, 120, {{1320, 1440}, {0, 0}}, {1320, 1439}, {0, 1}, QStringLiteral("22:00 – 次日 00:00")},
    };
    for (const Case& c : cases) {
        const TimeWindow w(c.start, c.end);
        EXPECT_EQ(w.durationMinutes(), c.duration) << c.start;
        EXPECT_EQ(w.intervals(), c.intervals) << c.start;
        for (qint64 m : c.inside)
            EXPECT_TRUE(w.contains(m)) << c.start << " " << m;
        for (qint64 m : c.outside)
            EXPECT_FALSE(w.contains(m)) << c.start << " " << m;
        EXPECT_EQ(w.description(), c.description);
    }
}

TEST(TimeWindow, Overlaps)
{
    struct Case {
        TimeWindow a, b;
        bool overlaps;
    };
    // Windows that only touch, at 1020 or at 120 and 1320, share no minute. 22:00-02:00 and
    // 01:00-03:00 share minutes 60 to 119. A window with equal ends overlaps every other one here.
    const Case cases[] = {
        {{900, 1020}, {1000, 1100}, true}, {{900, 1020}, {1020, 1100}, false}, {{1320, 120}, {60, 180}, true},
        {{1320, 120}, {120, 1320}, false}, {{480, 480}, {100, 101}, true},     {{600, 600}, {0, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.overlaps(c.b), c.overlaps) << c.a.startMin << "-" << c.a.endMin;
        EXPECT_EQ(c.b.overlaps(c.a), c.overlaps) << "symmetric";
    }
}

// In the last check the maximum minus the minimum is 2^64 - 1, which reads as -1 in a signed
// 64-bit number.
TEST(TimeWindow, JsonIsStrictAndUnwrapped)
{
    const auto w = TimeWindow::fromJson(test::json(R"({"startMin": 1500, "endMin": -10})"));
    // Asserted because the lines below dereference the result.
    ASSERT_TRUE(w);
    EXPECT_EQ(w->startMin, 1500);
    EXPECT_EQ(w->endMin, -10);
    // Both members must be present and whole numbers; there is no default to fall back to.
    for (const char* bad :
         {R"({"startMin": 600})", R"({"startMin": 600, "endMin": null})", R"({"startMin": 600, "endMin": 1.5})", "[]"})
        EXPECT_FALSE(TimeWindow::fromJson(test::json(bad)).has_value()) << bad;
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(*w));
    // Far-apart decoded minutes wrap as unsigned arithmetic does instead of overflowing.
    EXPECT_EQ(
        TimeWindow::unwrapped(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()).durationMinutes(),
        -1);
}

TEST(ScheduleConstants, Values)
{
    EXPECT_EQ(ScheduleConstants::minutesPerDay, 1440);
    // Day 0 is Sunday and day 6 Saturday, which is what makes 6 a weekend day below.
    EXPECT_EQ(ScheduleConstants::dayNames().at(0), QStringLiteral("周日"));
    EXPECT_EQ(ScheduleConstants::dayNames().at(6), QStringLiteral("周六"));
    EXPECT_EQ(ScheduleConstants::weekend[1], 6);
}

TEST(FocusConfig, DecodingFallsBackPerField)
{
    EXPECT_TRUE(decoded<FocusConfig>("{}") == FocusConfig());
    // One bad entry brings back the whole default list of breaks, and the capitalised "Strict" is
    // not recognised. Whole numbers are not range checked, so 0 and -3 minutes survive.
    const FocusConfig c = decoded<FocusConfig>(
        R"({"pomodoroBreaks": [5, "x"], "pomodoroMinutes": 0, "oneoffMinutes": -3, "mode": "focus",
            "protection": "Strict", "oneoffPresets": [15], "theme": 7})");
    EXPECT_EQ(c.pomodoroBreaks, (std::vector<qint64>{5, 10, 15}));
    EXPECT_EQ(c.pomodoroMinutes, 0);
    EXPECT_EQ(c.oneoffMinutes, -3);
    EXPECT_EQ(c.mode, FocusMode::Pomodoro);
    EXPECT_EQ(c.protection, ProtectionLevel::Regret);
    EXPECT_EQ(c.oneoffPresets, std::vector<qint64>{15});
    EXPECT_EQ(c.theme, QStringLiteral("学习"));
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(c));
    EXPECT_FALSE(FocusConfig::fromJson(QJsonValue(3)).has_value());
}

TEST(FocusSession, DecodingAndScheduleId)
{
    EXPECT_TRUE(decoded<FocusSession>("{}") == FocusSession());
    // Null, a number and a missing key all read as no schedule.
    for (const char* text : {R"({"scheduleId": null})", R"({"scheduleId": 5})", "{}"})
        EXPECT_FALSE(decoded<FocusSession>(text).scheduleId.has_value()) << text;
    EXPECT_FALSE(FocusSession().toJson().contains("scheduleId"));
    const FocusSession empty = decoded<FocusSession>(R"({"scheduleId": "", "state": "break", "pomodoroCount": 2})");
    // An empty id is still an id: it is kept apart from none and written back, while an absent one
    // leaves its key out.
    EXPECT_EQ(empty.scheduleId, std::optional<QString>(QString()));
    EXPECT_EQ(empty.state, FocusState::Break);
    EXPECT_TRUE(empty.toJson().contains("scheduleId"));
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(empty));
    EXPECT_EQ(FocusSession().toJson().keys().size(), 14);
}

TEST(FocusSession, ComputedMembers)
{
    auto session = [](FocusState state, ProtectionLevel protection, qint64 elapsed, bool forced = false) {
        FocusSession s;
        s.state = state;
        s.protection = protection;
        s.elapsedSec = elapsed;
        s.forced = forced;
        return s;
    };
    // The time left is 60 seconds minus the elapsed ones, never below 0 but not capped above, so
    // -10 gives 70. It applies only to a running session with Regret protection; a break or Strict
    // gives 0.
    const std::tuple<FocusSession, qint64> regret[] = {
        {session(FocusState::Running, ProtectionLevel::Regret, 0), 60},
        {session(FocusState::Running, ProtectionLevel::Regret, 45), 15},
        {session(FocusState::Running, ProtectionLevel::Regret, 60), 0},
        {session(FocusState::Running, ProtectionLevel::Regret, 100), 0},
        {session(FocusState::Running, ProtectionLevel::Regret, -10), 70},
        {session(FocusState::Break, ProtectionLevel::Regret, 0), 0},
        {session(FocusState::Running, ProtectionLevel::Strict, 0), 0},
    };
    for (const auto& [s, expected] : regret)
        EXPECT_EQ(s.regretRemaining(), expected) << s.elapsedSec;
    // 60 minus the smallest qint64 does not fit in a qint64. The call only has to get through that
    // input, so its result is ignored.
    session(FocusState::Running, ProtectionLevel::Regret, std::numeric_limits<qint64>::min()).regretRemaining();

    // A hard lock needs an active session, running or on break, that is either Strict or forced.
    // Being forced while idle is not enough, and neither is the locked flag alone.
    EXPECT_FALSE(session(FocusState::Idle, ProtectionLevel::Regret, 0, true).isHardLocked());
    EXPECT_TRUE(session(FocusState::Break, ProtectionLevel::Strict, 0).isHardLocked());
    EXPECT_TRUE(session(FocusState::Running, ProtectionLevel::Regret, 0, true).isHardLocked());
    FocusSession lockedOnly = session(FocusState::Running, ProtectionLevel::Regret, 0);
    lockedOnly.locked = true;
    EXPECT_FALSE(lockedOnly.isHardLocked());
    EXPECT_FALSE(FocusSession().isActive());
    EXPECT_TRUE(session(FocusState::Break, ProtectionLevel::None, 0).isActive());
}

TEST(FocusSession, Progress)
{
    FocusSession s;
    s.totalSec = 1500;
    s.elapsedSec = 300;
    // Work progress is elapsed over total, 300 / 1500, and is not capped when time runs over: 1800
    // / 1500 gives 1.2. A total of 0 gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(s.progress(), 0.2);
    s.elapsedSec = 1800;
    EXPECT_DOUBLE_EQ(s.progress(), 1.2);
    s.totalSec = 0;
    EXPECT_DOUBLE_EQ(s.progress(), 0);
    // In the break phase the share comes from the break fields alone, (300 - 60) / 300 = 0.8, even
    // though totalSec is 0 at this point.
    s.phase = FocusPhase::Break;
    s.breakSec = 300;
    s.remainingSec = 60;
    EXPECT_DOUBLE_EQ(s.progress(), 0.8);
    s.breakSec = 0;
    EXPECT_DOUBLE_EQ(s.progress(), 0);
}

TEST(FocusSchedule, Decoding)
{
    const FocusSchedule a = decoded<FocusSchedule>("{}");
    const FocusSchedule b = decoded<FocusSchedule>("{}");
    // A schedule without an id gets a fresh one on every read, 36 upper-case characters, so
    // decoding the same text twice gives two different schedules.
    EXPECT_EQ(a.id.size(), 36);
    EXPECT_EQ(a.id, a.id.toUpper());
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(a.days.empty());
    // With no start or end in the JSON the two are equal, which means all day.
    EXPECT_TRUE(a.window().isAllDay());
    EXPECT_EQ(a.protection, ProtectionLevel::Regret);
    EXPECT_TRUE(a.enabled);
    EXPECT_FALSE(a.user.has_value());

    EXPECT_TRUE(decoded<FocusSchedule>(R"({"days": [1, 2, "x"]})").days.empty());
    // Repeated, unsorted and out-of-week days are kept. window() wraps 1500 to 60 and -60 to 1380,
    // hence 01:00 to 23:00, but the stored minutes stay as they were and are written back so.
    const FocusSchedule odd = decoded<FocusSchedule>(
        R"({"id": "s9", "days": [5, 1, 1, 9], "startMin": 1500, "endMin": -60, "enabled": "yes",
            "protection": "hard", "user": 7})");
    EXPECT_EQ(odd.days, (std::vector<qint64>{5, 1, 1, 9}));
    EXPECT_EQ(odd.window().description(), QStringLiteral("01:00 – 23:00"));
    EXPECT_TRUE(odd.enabled);
    EXPECT_FALSE(odd.user.has_value());
    EXPECT_FALSE(odd.toJson().contains("user"));
    ASSERT_NO_FATAL_FAILURE(test::expectRoundTrip(odd));
    EXPECT_EQ(odd.toJson().value("startMin").toInteger(), 1500);
}

TEST(FocusSchedule, Belongs)
{
    FocusSchedule s;
    const std::optional<QString> alice(QStringLiteral("alice"));
    // A schedule with no user, or an empty one, belongs to everybody, also when nobody is given. A
    // named one needs an exact match, case included.
    for (const auto& user : {std::optional<QString>(), std::optional<QString>(QString())}) {
        s.user = user;
        EXPECT_TRUE(s.belongs(alice));
        EXPECT_TRUE(s.belongs(std::nullopt));
    }
    s.user = QStringLiteral("alice");
    EXPECT_TRUE(s.belongs(alice));
    EXPECT_FALSE(s.belongs(QStringLiteral("bob")));
    EXPECT_FALSE(s.belongs(QStringLiteral("Alice")));
    EXPECT_FALSE(s.belongs(std::nullopt));
    // For belongs() an empty user equals none, but it is still written out, so the difference
    // survives in the JSON.
    s.user = QString();
    EXPECT_TRUE(s.toJson().contains("user"));
}
