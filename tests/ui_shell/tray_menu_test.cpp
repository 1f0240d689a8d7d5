/*
 * Exercises the real tray menu on a store with hand-driven timers. Control runs both ways:
 * triggering an item changes the store's session or view, and a change in the store alters the
 * items' text, enabled flag and visibility. The items stay the same objects throughout, so a test
 * can hold one across a change. Showing the window and quitting leave the menu through two
 * callbacks, which here only count.
 */
#include "ui/shell/tray_menu.h"

#include "store/state_store.h"
#include "support/manual_store.h"
#include "support/manual_timers.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QAction>

using namespace tolvane;

namespace {

class TrayMenuTest : public ::testing::Test {
protected:
    // Looks up by object name, since the session item's text changes with the state. Hidden items
    // are found too.
    QAction* item(const char* name) { return tray.menu().findChild<QAction*>(QString::fromLatin1(name)); }

    // The visible items top to bottom, separators as "-", with their enabled flags.
    std::vector<std::pair<QString, bool>> shown()
    {
        std::vector<std::pair<QString, bool>> rows;
        for (QAction* action : tray.menu().actions()) {
            // A hidden item gives no row, which is how the idle menu has no theme line although
            // the action exists.
            if (action->isVisible())
                rows.emplace_back(action->isSeparator() ? QStringLiteral("-") : action->text(), action->isEnabled());
        }
        return rows;
    }

    // The order matters: the store is built from the timers and the tray from the store, and
    // destruction runs the other way, so each outlives what uses it.
    test::TempHome home;
    test::ManualTimers timers;
    StateStore store{test::manualStoreOptions(timers)};
    int shownWindow = 0;
    int quits = 0;
    TrayMenu tray{store, {[this] { ++shownWindow; }, [this] { ++quits; }}};
};

using Rows = std::vector<std::pair<QString, bool>>;

} // namespace

TEST_F(TrayMenuTest, IdleMenuStartsThePomodoro)
{
    // The status line is disabled because it only informs; separators count as enabled, as any
    // action does by default.
    EXPECT_EQ(shown(), (Rows{{QStringLiteral("当前未在专注"), false},
                             {QStringLiteral("-"), true},
                             {QStringLiteral("显示主窗口"), true},
                             {QStringLiteral("开始 番茄工作法"), true},
                             {QStringLiteral("-"), true},
                             {QStringLiteral("设置…"), true},
                             {QStringLiteral("退出 澄·境"), true}}));
    QAction* session = item("traySession");
    session->trigger();
    const FocusSession& running = store.state().focusSession;
    EXPECT_EQ(running.state, FocusState::Running);
    EXPECT_EQ(running.mode, FocusMode::Pomodoro);
    // 25 minutes of 60 seconds, shown as 00:25:00 in the status line below.
    EXPECT_EQ(running.totalSec, 1500);
    EXPECT_EQ(running.theme, store.state().focusConfig.theme);
    EXPECT_EQ(running.protection, store.state().focusConfig.protection);
    // Updated in place: the same item now ends the session.
    EXPECT_EQ(item("traySession"), session);
    EXPECT_EQ(session->text(), QStringLiteral("终止本次专注"));
    EXPECT_EQ(item("trayStatus")->text(), QStringLiteral("专注中 · 00:25:00"));
    // Only the timers move here; the store's own tick has to reach the menu.
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(item("trayStatus")->text(), QStringLiteral("专注中 · 00:24:59"));
}

TEST_F(TrayMenuTest, StartIsDisabledWhenTheModeCannotStart)
{
    // A scheduled session is not started by hand, so the item names the mode but cannot be
    // pressed.
    store.setFocusConfig([](FocusConfig& c) { c.mode = FocusMode::Schedule; });
    EXPECT_EQ(item("traySession")->text(), QStringLiteral("开始 定时专注"));
    EXPECT_FALSE(item("traySession")->isEnabled());
    // A one-off session can normally be started; zero minutes leave it no length, which disables
    // the item.
    store.setFocusConfig([](FocusConfig& c) {
        c.mode = FocusMode::Oneoff;
        c.oneoffMinutes = 0;
    });
    EXPECT_EQ(item("traySession")->text(), QStringLiteral("开始 单次专注"));
    EXPECT_FALSE(item("traySession")->isEnabled());
}

TEST_F(TrayMenuTest, ThemeLineIsPlainTextAndEndingWorks)
{
    store.startFocus(600, FocusMode::Oneoff, QStringLiteral("读书 &写作"), ProtectionLevel::None);
    // In an action's text a single ampersand marks a mnemonic and vanishes, so the menu doubles it
    // to have one drawn.
    EXPECT_EQ(shown(), (Rows{{QStringLiteral("专注中 · 00:10:00"), false},
                             {QStringLiteral("读书 &&写作"), false},
                             {QStringLiteral("-"), true},
                             {QStringLiteral("显示主窗口"), true},
                             {QStringLiteral("终止本次专注"), true},
                             {QStringLiteral("-"), true},
                             {QStringLiteral("设置…"), true},
                             {QStringLiteral("退出 澄·境"), true}}));
    item("traySession")->trigger();
    EXPECT_EQ(store.state().focusSession.state, FocusState::Idle);
    // The theme line is hidden, not removed, when the session ends, so the lookup still returns
    // it.
    EXPECT_FALSE(item("trayTheme")->isVisible());
}

TEST_F(TrayMenuTest, HardLockedSessionCannotBeEnded)
{
    // Strict protection locks the item without the forced flag being set.
    store.startFocus(600, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Strict);
    EXPECT_EQ(item("traySession")->text(), QStringLiteral("严格模式 · 无法终止"));
    EXPECT_FALSE(item("traySession")->isEnabled());
    // Unlocking lifts the lock but leaves the session running, so the same item offers to end it
    // again.
    store.unlockSession();
    EXPECT_EQ(item("traySession")->text(), QStringLiteral("终止本次专注"));
    EXPECT_TRUE(item("traySession")->isEnabled());
}

TEST_F(TrayMenuTest, WindowSettingsAndQuitItems)
{
    item("trayShowWindow")->trigger();
    EXPECT_EQ(shownWindow, 1);
    // The settings item uses the same show callback as the item above, hence the count of 2, and
    // also changes the view.
    item("traySettings")->trigger();
    EXPECT_EQ(shownWindow, 2);
    EXPECT_EQ(store.state().view, ViewID::Settings);
    item("trayQuit")->trigger();
    EXPECT_EQ(quits, 1);
    // quitAction hands out the menu's own item, so a window that adds it shares both its shortcut
    // and its effect.
    EXPECT_EQ(tray.quitAction(), item("trayQuit"));
    EXPECT_EQ(tray.quitAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
}
