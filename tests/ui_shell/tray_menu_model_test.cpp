/*
 * Checks how application state becomes the tray menu's texts, flags and command, using plain
 * values with no menu, store or timers. Tables of cases go through trayMenuModel, first idle under
 * three modes, then active sessions that differ in state, time left, protection and the forced
 * flag. trayStartSeconds is checked apart, since it reads only the configuration.
 */
#include "ui/shell/tray_menu_model.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Builds a state with a session under way. The theme holds an ampersand on purpose: the model must
// hand it on unchanged, as doubling it is left to the menu.
AppState activeState(FocusState state, qint64 remaining, ProtectionLevel protection, bool forced)
{
    AppState app;
    app.focusSession.state = state;
    app.focusSession.remainingSec = remaining;
    app.focusSession.protection = protection;
    app.focusSession.forced = forced;
    app.focusSession.theme = QStringLiteral("写作 & 阅读");
    return app;
}

} // namespace

TEST(TrayMenuModel, IdleOffersToStartTheConfiguredMode)
{
    struct Case {
        FocusMode mode;
        bool canStart;
        const char* session;
    };
    // The text follows the mode alone; whether the item can be pressed comes from the caller's
    // flag, so a mode that cannot start is still named.
    const Case cases[] = {
        {FocusMode::Pomodoro, true, "开始 番茄工作法"},
        {FocusMode::Oneoff, false, "开始 单次专注"},
        {FocusMode::Schedule, false, "开始 定时专注"},
    };
    for (const Case& c : cases) {
        AppState state;
        state.focusConfig.mode = c.mode;
        const TrayMenuModel model = trayMenuModel(state, c.canStart);
        EXPECT_EQ(model.status, QStringLiteral("当前未在专注"));
        EXPECT_FALSE(model.theme.has_value());
        EXPECT_EQ(model.showWindow, QStringLiteral("显示主窗口"));
        EXPECT_EQ(model.session, QString::fromUtf8(c.session));
        EXPECT_EQ(model.sessionCommand, TraySessionCommand::Start);
        EXPECT_EQ(model.sessionEnabled, c.canStart);
        EXPECT_EQ(model.settings, QStringLiteral("设置…"));
        EXPECT_EQ(model.quit, QStringLiteral("退出 澄·境"));
        EXPECT_FALSE(model.activeIcon);
    }
}

TEST(TrayMenuModel, ActiveSessionShowsItsTimeThemeAndEndItem)
{
    struct Case {
        FocusState state;
        qint64 remaining;
        ProtectionLevel protection;
        bool forced;
        const char* status;
        const char* session;
        bool enabled;
    };
    // The time is written as hours, minutes and seconds: 3725 is 1 h 2 min 5 s, so 01:02:05, and
    // -4 is held at 00:00:00. Strict protection or the forced flag is enough by itself to lock the
    // end item, in a break as well.
    const Case cases[] = {
        {FocusState::Running, 61, ProtectionLevel::Regret, false, "专注中 · 00:01:01", "终止本次专注", true},
        {FocusState::Running, 1500, ProtectionLevel::None, false, "专注中 · 00:25:00", "终止本次专注", true},
        {FocusState::Break, 300, ProtectionLevel::Regret, false, "休息中 · 00:05:00", "终止本次专注", true},
        {FocusState::Running, 3725, ProtectionLevel::Strict, false, "专注中 · 01:02:05", "严格模式 · 无法终止", false},
        {FocusState::Running, 10, ProtectionLevel::Regret, true, "专注中 · 00:00:10", "严格模式 · 无法终止", false},
        {FocusState::Break, -4, ProtectionLevel::Strict, true, "休息中 · 00:00:00", "严格模式 · 无法终止", false},
    };
    for (const Case& c : cases) {
        // The start flag is true throughout, yet the locked cases expect a disabled item: it has
        // no say once a session is active.
        const TrayMenuModel model = trayMenuModel(activeState(c.state, c.remaining, c.protection, c.forced), true);
        EXPECT_EQ(model.status, QString::fromUtf8(c.status));
        EXPECT_EQ(model.theme, std::optional<QString>(QStringLiteral("写作 & 阅读")));
        EXPECT_EQ(model.session, QString::fromUtf8(c.session));
        EXPECT_EQ(model.sessionCommand, TraySessionCommand::End);
        EXPECT_EQ(model.sessionEnabled, c.enabled) << c.status;
        EXPECT_TRUE(model.activeIcon);
    }
}

TEST(TrayMenuModel, StartUsesTheMinutesOfTheConfiguredMode)
{
    // The two lengths differ, so reading the wrong mode's minutes would show: 25 * 60 = 1500 and
    // 45 * 60 = 2700.
    FocusConfig config;
    config.pomodoroMinutes = 25;
    config.oneoffMinutes = 45;
    config.mode = FocusMode::Pomodoro;
    EXPECT_EQ(trayStartSeconds(config), 1500);
    config.mode = FocusMode::Oneoff;
    EXPECT_EQ(trayStartSeconds(config), 2700);
}
