/*
 * Checks the values the focus screen derives from the application state: the control row, the
 * header's trailing slot, the hard lock and the seconds left in the regret window. Each test
 * builds a state, derives once and compares, with no store or clock involved. The tables rely on a
 * regret window of 60 seconds, which no test sets. The last test also covers the conversion of
 * configured minutes to seconds, including values that would overflow.
 */
#include "ui/focus/focus_derived.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolvane;

namespace {

// The phase is kept in step with the state: a break gets the break phase, while running and idle
// get the focus phase. Whatever is not set here keeps its default.
AppState withSession(FocusState state, ProtectionLevel protection, bool forced, qint64 elapsed)
{
    AppState app;
    app.focusSession.state = state;
    app.focusSession.phase = state == FocusState::Break ? FocusPhase::Break : FocusPhase::Focus;
    app.focusSession.protection = protection;
    app.focusSession.forced = forced;
    app.focusSession.elapsedSec = elapsed;
    return app;
}

} // namespace

TEST(FocusDerived, ControlRowFollowsProtectionForcedAndRegretWindow)
{
    struct Case {
        ProtectionLevel protection;
        bool forced;
        qint64 elapsed;
        ControlRow expected;
    };
    // The second flag is lost under strict protection. A forced session keeps it only under regret
    // protection inside the window, so 59 elapsed seconds still have it and 60 do not; an unforced
    // one keeps it at 60 as well. The third flag simply mirrors whether the session is forced.
    const Case cases[] = {
        {ProtectionLevel::None, false, 0, {true, true, false}},
        {ProtectionLevel::None, false, 500, {true, true, false}},
        {ProtectionLevel::Regret, false, 10, {true, true, false}},
        {ProtectionLevel::Regret, false, 60, {true, true, false}},
        {ProtectionLevel::Strict, false, 0, {true, false, false}},
        {ProtectionLevel::Regret, true, 59, {true, true, true}},
        {ProtectionLevel::Regret, true, 60, {true, false, true}},
        {ProtectionLevel::None, true, 0, {true, false, true}},
        {ProtectionLevel::Strict, true, 0, {true, false, true}},
    };
    for (const Case& c : cases) {
        const FocusDerived d = FocusDerived::of(withSession(FocusState::Running, c.protection, c.forced, c.elapsed));
        EXPECT_EQ(d.controlRow(), c.expected) << int(c.protection) << ' ' << c.forced << ' ' << c.elapsed;
    }
    // No control row during a break or while idle, whatever the protection.
    EXPECT_FALSE(FocusDerived::of(withSession(FocusState::Break, ProtectionLevel::None, false, 0)).controlRow().shown);
    // Forced is set here to show that it cannot bring the row back while idle.
    EXPECT_FALSE(FocusDerived::of(withSession(FocusState::Idle, ProtectionLevel::None, true, 0)).controlRow().shown);
}

TEST(FocusDerived, HeaderTrailingSlot)
{
    struct Case {
        FocusState state;
        ProtectionLevel protection;
        qint64 elapsed;
        FocusMode mode;
        HeaderTrailing expected;
        qint64 coolRemain;
    };
    // Remaining time is 60 minus elapsed, so 59 gives 1 and 60 gives 0, at which point the badge
    // goes too. It counts only for a running session under regret protection: the idle and break
    // rows have the same protection and no elapsed time, yet expect 0. When idle, the start button
    // appears except in schedule mode, which offers nothing to press.
    const Case cases[] = {
        {FocusState::Idle, ProtectionLevel::Regret, 0, FocusMode::Pomodoro, HeaderTrailing::StartButton, 0},
        {FocusState::Idle, ProtectionLevel::Regret, 0, FocusMode::Oneoff, HeaderTrailing::StartButton, 0},
        {FocusState::Idle, ProtectionLevel::Regret, 0, FocusMode::Schedule, HeaderTrailing::Nothing, 0},
        {FocusState::Running, ProtectionLevel::Regret, 0, FocusMode::Pomodoro, HeaderTrailing::RegretBadge, 60},
        {FocusState::Running, ProtectionLevel::Regret, 59, FocusMode::Pomodoro, HeaderTrailing::RegretBadge, 1},
        {FocusState::Running, ProtectionLevel::Regret, 60, FocusMode::Pomodoro, HeaderTrailing::Nothing, 0},
        {FocusState::Running, ProtectionLevel::None, 0, FocusMode::Pomodoro, HeaderTrailing::Nothing, 0},
        {FocusState::Running, ProtectionLevel::Strict, 0, FocusMode::Pomodoro, HeaderTrailing::Nothing, 0},
        {FocusState::Break, ProtectionLevel::Regret, 0, FocusMode::Pomodoro, HeaderTrailing::Nothing, 0},
    };
    for (const Case& c : cases) {
        AppState app = withSession(c.state, c.protection, false, c.elapsed);
        // The idle slot depends on the configured mode, so it is set in the configuration and not
        // in the session.
        app.focusConfig.mode = c.mode;
        const FocusDerived d = FocusDerived::of(app);
        EXPECT_EQ(d.headerTrailing(), c.expected) << int(c.state) << ' ' << c.elapsed;
        EXPECT_EQ(d.coolRemain, c.coolRemain) << int(c.state) << ' ' << c.elapsed;
    }
}

TEST(FocusDerived, HardLockedOnlyWhileASessionIsInProgress)
{
    // Either strict protection or a forced session is enough, and a break still counts as in
    // progress. The idle case has both and is nevertheless unlocked.
    EXPECT_TRUE(FocusDerived::of(withSession(FocusState::Running, ProtectionLevel::Strict, false, 0)).hardLocked);
    EXPECT_TRUE(FocusDerived::of(withSession(FocusState::Break, ProtectionLevel::None, true, 0)).hardLocked);
    EXPECT_FALSE(FocusDerived::of(withSession(FocusState::Running, ProtectionLevel::Regret, false, 0)).hardLocked);
    EXPECT_FALSE(FocusDerived::of(withSession(FocusState::Idle, ProtectionLevel::Strict, true, 0)).hardLocked);
}

TEST(FocusDerived, HandEditedExtremesSaturate)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    // An elapsed time at the lower limit leaves the whole (huge) window, not a wrapped negative one.
    const FocusDerived d = FocusDerived::of(withSession(FocusState::Running, ProtectionLevel::Regret, false, least));
    // 60 minus the lowest value does not fit into 64 bits, and signed overflow is undefined in
    // C++, so the result has to stop at the maximum.
    EXPECT_EQ(d.coolRemain, most);
    // At the other extreme the window is long over, and the remainder stops at 0 instead of going
    // negative.
    EXPECT_EQ(FocusDerived::of(withSession(FocusState::Running, ProtectionLevel::Regret, false, most)).coolRemain, 0);

    // The mode decides which minutes are read: 45 pomodoro minutes give 2700 seconds, and after
    // the switch 90 one-off minutes give 5400 although the 45 are still set.
    FocusConfig config;
    config.mode = FocusMode::Pomodoro;
    config.pomodoroMinutes = 45;
    EXPECT_EQ(FocusDerived::startSeconds(config), 2700);
    config.mode = FocusMode::Oneoff;
    config.oneoffMinutes = 90;
    EXPECT_EQ(FocusDerived::startSeconds(config), 5400);
    // Half the maximum times 60 would overflow, so it stops at the maximum. The negative
    // counterpart stops at the minimum and is not raised to 0.
    config.oneoffMinutes = most / 2;
    EXPECT_EQ(FocusDerived::startSeconds(config), most);
    config.oneoffMinutes = least / 2;
    EXPECT_EQ(FocusDerived::startSeconds(config), least);
}
