/*
 * Checks how WallDisplay::of turns a blocked target and an AppState into the texts and choices of
 * the wall, with no store, process or widget involved. The session decides the badge, lock flag,
 * actions and mode label, while the settings supply the title, subtitle and penalty. Each test
 * builds a state by hand and compares the returned value.
 */
#include "support/qt_printers.h"
#include "ui/wall/wall_display.h"

#include <gtest/gtest.h>

using namespace tolvane;
using Actions = WallDisplay::Actions;

namespace {

FocusSession session(FocusState state, ProtectionLevel protection, bool forced, FocusMode mode = FocusMode::Oneoff)
{
    FocusSession s;
    s.state = state;
    // Keeps phase in step with state, so a break session never carries a focus phase.
    s.phase = state == FocusState::Break ? FocusPhase::Break : FocusPhase::Focus;
    s.protection = protection;
    s.forced = forced;
    s.mode = mode;
    return s;
}

} // namespace

TEST(WallDisplay, BadgeStrictLineAndActionsFollowTheSession)
{
    struct Case {
        const char* name;
        FocusSession session;
        QString badge;
        bool locked;
        Actions actions;
        QString mode;
    };
    // Sets the session's own locked field and nothing else. The display must still come out
    // unlocked, because its lock follows protection and forced.
    FocusSession lockedFieldOnly = session(FocusState::Running, ProtectionLevel::Regret, false);
    lockedFieldOnly.locked = true;
    // After a penalty unlock: no longer forced, strict became regret.
    FocusSession released = session(FocusState::Running, ProtectionLevel::Regret, false);
    // Strict and forced would each lock a running session, but Idle overrides both. The mode label
    // is a dash too, although the helper sets Oneoff.
    FocusSession idleForced = session(FocusState::Idle, ProtectionLevel::Strict, true);
    // Outside Idle, forced or Strict locks the wall. Forced is decided first: forced with Strict
    // gives Penalty, while Strict alone gives BackOnly. A break changes nothing, so Strict still
    // locks there.
    const Case cases[] = {
        {"idle", FocusSession(), "已拦截", false, Actions::Release, "—"},
        {"idle, leftover flags", idleForced, "已拦截", false, Actions::Release, "—"},
        {"no protection", session(FocusState::Running, ProtectionLevel::None, false), "已拦截", false, Actions::Release,
         "单次专注"},
        {"regret", session(FocusState::Running, ProtectionLevel::Regret, false, FocusMode::Pomodoro), "已拦截", false,
         Actions::Release, "番茄工作法"},
        {"locked field alone", lockedFieldOnly, "已拦截", false, Actions::Release, "单次专注"},
        {"forced regret", session(FocusState::Running, ProtectionLevel::Regret, true), "锁定", true, Actions::Penalty,
         "单次专注"},
        {"strict", session(FocusState::Running, ProtectionLevel::Strict, false, FocusMode::Schedule), "锁定", true,
         Actions::BackOnly, "定时专注"},
        {"strict on a break", session(FocusState::Break, ProtectionLevel::Strict, false), "锁定", true,
         Actions::BackOnly, "单次专注"},
        {"forced strict", session(FocusState::Running, ProtectionLevel::Strict, true), "锁定", true, Actions::Penalty,
         "单次专注"},
        {"forced after an unlock", released, "已拦截", false, Actions::Release, "单次专注"},
    };
    for (const Case& c : cases) {
        AppState state;
        state.focusSession = c.session;
        const WallDisplay d = WallDisplay::of({QStringLiteral("Game"), BlockKind::App}, state);
        EXPECT_EQ(d.badge, c.badge) << c.name;
        EXPECT_EQ(d.locked, c.locked) << c.name;
        EXPECT_EQ(d.actions, c.actions) << c.name;
        EXPECT_EQ(d.modeLabel, c.mode) << c.name;
        EXPECT_EQ(d.systemLine, QStringLiteral("澄·境 · 拦截"));
    }
}

TEST(WallDisplay, TitleTargetAndSubtitle)
{
    AppState state;
    state.settings.wallMessage = QStringLiteral("别分心");
    // Spaces and tabs alone count as no subtitle, so the optional stays empty instead of reserving
    // a blank line.
    state.settings.wallSubtitle = QStringLiteral(" \t ");
    WallDisplay app = WallDisplay::of({QStringLiteral("Game"), BlockKind::App}, state);
    EXPECT_EQ(app.title, QStringLiteral("应用已被拦截"));
    EXPECT_EQ(app.targetLine, QStringLiteral("「Game」 在专注期间已被拦截"));
    EXPECT_FALSE(app.subtitle.has_value());
    EXPECT_FALSE(app.isSite);

    WallDisplay site = WallDisplay::of({QStringLiteral("a.example"), BlockKind::Website}, state);
    EXPECT_EQ(site.title, QStringLiteral("别分心"));
    EXPECT_EQ(site.targetLine, QStringLiteral("「a.example」 在专注期间不可访问"));

    // Only an empty message brings back the default website title. App walls ignore the message,
    // as the first block shows with 别分心 set.
    state.settings.wallMessage.clear();
    state.settings.wallSubtitle = QStringLiteral("\n");
    site = WallDisplay::of({QStringLiteral("a.example"), BlockKind::Website}, state);
    EXPECT_EQ(site.title, QStringLiteral("访问已被拦截"));
    EXPECT_EQ(site.subtitle, std::optional<QString>(QStringLiteral("\n"))); // a line break is shown

    // Unlike the subtitle, a title of blanks is kept as it is: two spaces are not empty, so no
    // default replaces them.
    state.settings.wallMessage = QStringLiteral("  ");
    EXPECT_EQ(WallDisplay::of({QStringLiteral("a"), BlockKind::Website}, state).title, QStringLiteral("  "));
}

TEST(WallDisplay, LongTextsAreCutAndThePenaltyIsAtLeastOne)
{
    AppState state;
    state.settings.wallMessage = QString(250, u'字');
    // Each thumb is two code points, a hand and a skin tone, or four UTF-16 units. Of 2100 thumbs
    // 2000 remain, which is 8000 units, so the limit counts visible characters and a cut by
    // QString length would fail here.
    state.settings.wallSubtitle = QStringLiteral("👍🏽").repeated(2100);
    state.settings.penalty = 0;
    const WallDisplay d = WallDisplay::of({QStringLiteral("a.example"), BlockKind::Website}, state);
    EXPECT_EQ(d.title, QString(200, u'字'));
    EXPECT_EQ(d.subtitle, std::optional<QString>(QStringLiteral("👍🏽").repeated(2000))); // whole characters
    EXPECT_EQ(d.penalty, 1);
    // Zero and negative penalties are both raised to 1, while a large value passes through
    // unchanged.
    state.settings.penalty = -5;
    EXPECT_EQ(WallDisplay::of({QStringLiteral("a"), BlockKind::Website}, state).penalty, 1);
    state.settings.penalty = 999999;
    EXPECT_EQ(WallDisplay::of({QStringLiteral("a"), BlockKind::Website}, state).penalty, 999999);
}
