#include "ui/shell/main_window.h"

#include "store/state_store.h"
#include "support/manual_store.h"
#include "support/manual_timers.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "ui/blocklist/blocklist_row.h"
#include "ui/blocklist/blocklist_view.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/metrics.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toast_view.h"
#include "ui/kit/view_header.h"
#include "ui/settings/settings_view.h"
#include "ui/shell/menu_commands.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/status_bar.h"
#include "ui/shell/title_bar.h"
#include "ui/stats/stats_view.h"
#include "ui/wall/wall_pieces.h"
#include "ui_support/announcements.h"
#include "ui_support/widget_probe.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace tolvane;
using namespace std::chrono_literals;

namespace {

// The real window over a real store in a temporary home; time moves only when the test says so.
class RootViewTest : public ::testing::Test {
protected:
    explicit RootViewTest(ViewID view = ViewID::Focus, AppTheme theme = AppTheme::Dark, AppState state = {})
    {
        state.view = view;
        state.theme = theme;
        store = std::make_unique<StateStore>(test::manualStoreOptions(timers, state));
        RootView::Options rootOptions;
        rootOptions.timers = &timers;
        rootOptions.wall = [this](StateStore& s, const WallActions& actions, QWidget* parent) {
            wallActions = actions;
            return createWall(s, actions, parent);
        };
        window = std::make_unique<MainWindow>(*store, rootOptions);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    RootView& root() const { return window->root(); }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
    }

    QString pageTitle() const
    {
        auto* header = qobject_cast<ViewHeader*>(root().currentPage());
        if (!header)
            header = root().currentPage()->findChild<ViewHeader*>();
        return header ? header->titleLabel()->sourceText() : QString();
    }

    test::TempHome home;
    test::ManualTimers timers;
    std::unique_ptr<StateStore> store;
    std::unique_ptr<MainWindow> window;
    WallActions wallActions;
};

class RootViewOnStats : public RootViewTest {
protected:
    RootViewOnStats()
        : RootViewTest(ViewID::Stats, AppTheme::Light)
    {
    }
};

class RootViewOnBlocklist : public RootViewTest {
protected:
    RootViewOnBlocklist()
        : RootViewTest(ViewID::Blocklist, AppTheme::Dark, AppState::seeded())
    {
    }

    BlocklistView* blocklist() const { return qobject_cast<BlocklistView*>(root().page(ViewID::Blocklist)); }
    QLineEdit* searchField() const { return blocklist()->findChild<QLineEdit*>(QStringLiteral("searchField")); }
    void chooseApps()
    {
        test::click(blocklist()->findChild<SegmentedControl*>(QStringLiteral("blocklistTabs"))->segments().at(1));
        test::settle(window.get());
    }
    // The first shown control of the blocklist screen with that name.
    QWidget* shownPart(const QString& name) const
    {
        for (QWidget* part : blocklist()->findChildren<QWidget*>(name)) {
            if (part->isVisible())
                return part;
        }
        ADD_FAILURE() << name.toStdString();
        return nullptr;
    }
    QString shownModal() const
    {
        QWidget* content = root().modalHost()->currentContent();
        return content ? content->objectName() : QString();
    }
    // Under the layer Ctrl+3 does nothing; the tray's way (a navigation from outside the window) goes to
    // the statistics screen in the middle of a drawer, and Ctrl+2 comes back.
    void switchAwayAndBack()
    {
        if (root().modalHost()->isPresenting()) {
            press(Qt::Key_3, Qt::ControlModifier);
            test::settle(window.get());
            EXPECT_EQ(store->state().view, ViewID::Blocklist);
            EXPECT_TRUE(root().modalHost()->isPresenting());
        }
        store->navigate(ViewID::Stats);
        test::settle(window.get());
        EXPECT_EQ(store->state().view, ViewID::Stats);
        EXPECT_FALSE(root().modalHost()->isPresenting());
        EXPECT_FALSE(root().modalHost()->isVisible()); // nothing stays over the statistics screen
        press(Qt::Key_2, Qt::ControlModifier);
        test::settle(window.get());
        EXPECT_EQ(store->state().view, ViewID::Blocklist);
    }
};

} // namespace

TEST_F(RootViewTest, OpensAtTheDefaultSizeAndNeverGetsSmallerThanTheMinimum)
{
    EXPECT_EQ(window->size(), QSize(1180, 780));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("澄·境"));
    window->resize(600, 400);
    EXPECT_EQ(window->size(), QSize(900, 620));
    EXPECT_EQ(root().titleBar()->height(), 44);
    EXPECT_EQ(root().statusBar()->height(), 28);
    EXPECT_EQ(root().sidebar()->width(), 212);
    window->resize(1600, 1000);
    QApplication::processEvents();
    EXPECT_EQ(root().titleBar()->height(), 44);
    EXPECT_EQ(root().statusBar()->height(), 28);
    EXPECT_EQ(root().sidebar()->width(), 212);
    EXPECT_EQ(root().statusBar()->geometry().bottom(), root().height() - 1);
}

TEST_F(RootViewOnStats, OpensOnTheSavedScreen)
{
    EXPECT_NE(qobject_cast<StatsView*>(root().currentPage()), nullptr);
    EXPECT_TRUE(root().sidebar()->item(ViewID::Stats)->isActive());
    EXPECT_FALSE(root().sidebar()->item(ViewID::Focus)->isActive());
    EXPECT_EQ(root().paletteContext()->palette(), Palette::light());
}

TEST_F(RootViewTest, TheSidebarSwitchesScreens)
{
    const std::pair<ViewID, const char*> cases[] = {
        {ViewID::Blocklist, "黑名单"}, {ViewID::Stats, "统计"}, {ViewID::Settings, "设置"}, {ViewID::Focus, "专注"}};
    for (const auto& [view, title] : cases) {
        NavItem* item = root().sidebar()->item(view);
        // Anywhere in the row, the empty space included.
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(item->width() - 30, item->height() / 2));
        EXPECT_EQ(store->state().view, view);
        EXPECT_EQ(pageTitle(), QString::fromUtf8(title));
        EXPECT_TRUE(root().currentPage()->isVisible());
        for (const ViewID other : {ViewID::Focus, ViewID::Blocklist, ViewID::Stats, ViewID::Settings}) {
            EXPECT_EQ(root().sidebar()->item(other)->isActive(), other == view);
            if (other != view && root().page(other)) {
                EXPECT_FALSE(root().page(other)->isVisible());
            }
        }
    }
    EXPECT_NE(qobject_cast<StatsView*>(root().page(ViewID::Stats)), nullptr);
}

TEST_F(RootViewTest, ControlShortcutsSwitchScreens)
{
    const std::pair<int, ViewID> cases[] = {{Qt::Key_3, ViewID::Stats},
                                            {Qt::Key_2, ViewID::Blocklist},
                                            {Qt::Key_4, ViewID::Settings},
                                            {Qt::Key_1, ViewID::Focus},
                                            {Qt::Key_Comma, ViewID::Settings}};
    for (const auto& [key, view] : cases) {
        press(key, Qt::ControlModifier);
        EXPECT_EQ(store->state().view, view) << key;
        EXPECT_TRUE(root().sidebar()->item(view)->isActive());
    }
    press(Qt::Key_1, Qt::ControlModifier);
    press(Qt::Key_Comma, Qt::MetaModifier); // Meta + comma is not bound
    EXPECT_EQ(store->state().view, ViewID::Focus);
    EXPECT_EQ(window->commands().viewAction(ViewID::Stats)->text(), QStringLiteral("统计"));
    EXPECT_EQ(window->commands().settingsAction()->text(), QStringLiteral("设置…"));
}

// A switch takes the focus into the new screen, a panel named by its title, whether the focus was in the
// screen left, on the title bar or in the sidebar; one from the sidebar's arrows, or to a screen without a
// control, leaves it in the sidebar, on the new screen's entry.
TEST_F(RootViewTest, AScreenSwitchTakesTheFocusIntoTheNewScreen)
{
    const auto firstOf = [&](ViewID view) { return ReadingOrder::next(root().page(view), nullptr, true); };
    QWidget* start = firstOf(ViewID::Focus);
    ASSERT_NE(start, nullptr);
    start->setFocus(Qt::TabFocusReason);
    test::click(root().sidebar()->item(ViewID::Settings)); // a click takes no focus of its own
    test::settle(window.get());
    ASSERT_EQ(store->state().view, ViewID::Settings);
    ASSERT_NE(firstOf(ViewID::Settings), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), firstOf(ViewID::Settings));
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(root().page(ViewID::Settings));
    EXPECT_EQ(page->role(), QAccessible::Pane);
    EXPECT_EQ(page->text(QAccessible::Name), QStringLiteral("设置"));

    root().titleBar()->findChild<QWidget*>(QStringLiteral("themeToggle"))->setFocus(Qt::TabFocusReason);
    press(Qt::Key_2, Qt::ControlModifier);
    test::settle(window.get());
    ASSERT_NE(firstOf(ViewID::Blocklist), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), firstOf(ViewID::Blocklist));

    press(Qt::Key_3, Qt::ControlModifier); // the statistics have no control
    test::settle(window.get());
    EXPECT_EQ(firstOf(ViewID::Stats), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), root().sidebar()->item(ViewID::Stats));

    // A shortcut pressed in the sidebar had left the focus there.
    struct FromTheSidebar {
        ViewID from;
        int key;
        ViewID to;
    };
    for (const FromTheSidebar& row : {FromTheSidebar{ViewID::Stats, Qt::Key_2, ViewID::Blocklist},
                                      FromTheSidebar{ViewID::Blocklist, Qt::Key_1, ViewID::Focus},
                                      FromTheSidebar{ViewID::Focus, Qt::Key_Comma, ViewID::Settings}}) {
        store->navigate(row.from);
        test::settle(window.get());
        root().sidebar()->item(row.from)->setFocus(Qt::TabFocusReason);
        press(row.key, Qt::ControlModifier);
        test::settle(window.get());
        ASSERT_EQ(store->state().view, row.to);
        EXPECT_EQ(QApplication::focusWidget(), firstOf(row.to)) << label(row.to).toStdString();
    }
    store->navigate(ViewID::Blocklist);
    test::settle(window.get());

    root().sidebar()->item(ViewID::Blocklist)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(root().sidebar()->item(ViewID::Blocklist), Qt::Key_Up);
    test::settle(window.get());
    ASSERT_EQ(store->state().view, ViewID::Focus);
    EXPECT_EQ(QApplication::focusWidget(), root().sidebar()->item(ViewID::Focus));
}

AppState sixtyRules()
{
    AppState state;
    for (int i = 0; i < 60; ++i)
        state.blocklist.websites.push_back(
            {QStringLiteral("r%1").arg(i), QStringLiteral("site%1.example").arg(i), RuleType::Domain, {}, true, 0, {}});
    return state;
}

class RootViewLongListTest : public RootViewTest {
protected:
    RootViewLongListTest()
        : RootViewTest(ViewID::Blocklist, AppTheme::Dark, sixtyRules())
    {
    }

    // Whether the focused control lies inside the scroll area's viewport, as it must to show its ring.
    bool focusInView() const
    {
        QWidget* focused = QApplication::focusWidget();
        QWidget* viewport = root().scrollArea()->viewport();
        if (!focused || !viewport->isAncestorOf(focused))
            return focused != nullptr;
        const QRect at(focused->mapTo(viewport, QPoint(0, 0)), focused->size());
        return viewport->rect().contains(at);
    }
};

// Deep in a long list, a switch by its shortcut scrolls the new screen's focused control into view.
TEST_F(RootViewLongListTest, AScreenSwitchScrollsItsFocusedControlIntoView)
{
    test::settle(window.get());
    // The rows far down are built once the focus comes near them.
    const auto inDeepRow = [] {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (w->objectName() == QStringLiteral("rule-r55"))
                return true;
        }
        return false;
    };
    for (int i = 0; i < 400 && !inDeepRow(); ++i)
        press(Qt::Key_Tab);
    ASSERT_TRUE(inDeepRow());
    test::settle(window.get());
    ASSERT_GT(root().scrollArea()->verticalScrollBar()->value(), 0);
    for (const int key : {Qt::Key_4, Qt::Key_1, Qt::Key_2}) {
        press(key, Qt::ControlModifier);
        test::settle(window.get());
        EXPECT_TRUE(focusInView()) << QApplication::focusWidget()->objectName().toStdString() << " after Ctrl+"
                                   << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(RootViewTest, EscapeClosesAnOpenDrawerFirstThenTheWall)
{
    store->openWall(QStringLiteral("game"), BlockKind::App);
    int dismissed = 0;
    int ticket = 0;
    ticket = root().modalHost()->present({ModalStyle::Drawer, [] { return new QLabel(QStringLiteral("drawer")); },
                                          [&] {
                                              ++dismissed;
                                              root().modalHost()->withdraw(ticket);
                                          }});
    ASSERT_TRUE(root().modalHost()->isPresenting());
    press(Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(root().modalHost()->isPresenting());
    EXPECT_TRUE(store->wall().has_value());
    press(Qt::Key_Escape);
    EXPECT_FALSE(store->wall().has_value());
    test::settle(window.get());
    EXPECT_FALSE(root().wallLayer()->isVisible());
    EXPECT_FALSE(store->toast().has_value());
    press(Qt::Key_Escape); // nothing left to close
    EXPECT_EQ(dismissed, 1);
}

TEST_F(RootViewTest, LayersStackToastThenWallThenModal)
{
    store->showToast(QStringLiteral("已保存"));
    store->openWall(QStringLiteral("a.example"), BlockKind::Website);
    root().modalHost()->present({ModalStyle::Dialog, [] { return new QLabel(QStringLiteral("dialog")); }, [] {}});
    ASSERT_TRUE(root().toastView()->isVisible());
    ASSERT_TRUE(root().wallLayer()->isVisible());
    EXPECT_EQ(root().toastView()->message(), QStringLiteral("已保存"));
    const QObjectList order = root().children();
    const auto at = [&](QObject* layer) { return order.indexOf(layer); };
    EXPECT_LT(at(root().toastView()), at(root().wallLayer()));
    EXPECT_LT(at(root().wallLayer()), at(root().modalHost()));
    EXPECT_EQ(order.back(), root().modalHost());
    EXPECT_EQ(root().wallLayer()->geometry(), root().rect());
    // The toast's bubble sits 18 points above the window's bottom, centred.
    const QRect bubble = root().toastView()->bubbleRect().translated(root().toastView()->pos());
    EXPECT_EQ(root().height() - (bubble.bottom() + 1), 18);
    EXPECT_LE(std::abs(bubble.center().x() - root().width() / 2), 1);
}

// The shadow fades out before the window's edge: nothing of it reaches the bottom row, as a shadow cut off
// there would as a band.
TEST_F(RootViewTest, TheToastShadowFadesOutAboveTheWindowEdge)
{
    for (const AppTheme theme : {AppTheme::Dark, AppTheme::Light}) {
        store->setTheme(theme);
        store->showToast(QStringLiteral("已保存"));
        test::settle(window.get());
        ASSERT_TRUE(root().toastView()->isVisible());
        const QRect bubble = root().toastView()->bubbleRect().translated(root().toastView()->pos());
        const QImage image = root().grab().toImage();
        const int bottom = root().height() - 1;
        const QColor clear = image.pixelColor(bubble.left() - 40, bottom);
        for (int x = bubble.left() - 12; x <= bubble.right() + 12; ++x)
            ASSERT_EQ(image.pixelColor(x, bottom), clear) << "x " << x;
        // There is a shadow, below the bubble.
        EXPECT_NE(image.pixelColor(bubble.center().x(), bubble.bottom() + 4),
                  image.pixelColor(bubble.left() - 40, bubble.bottom() + 4));
    }
}

TEST_F(RootViewTest, TheTemporaryReleaseClosesTheWallAndConfirms)
{
    store->openWall(QStringLiteral("Game"), BlockKind::App);
    ASSERT_TRUE(root().wallContent());
    ASSERT_TRUE(wallActions.temporaryRelease);
    const AppState before = store->state();
    wallActions.temporaryRelease(QStringLiteral("Game"));
    EXPECT_FALSE(store->wall().has_value());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已临时解除 5 分钟：Game")));
    EXPECT_EQ(store->state().blocklist, before.blocklist);
    EXPECT_EQ(store->state().focusSession, before.focusSession);
    test::settle(window.get());
    EXPECT_EQ(root().wallContent(), nullptr); // built afresh at the next opening
    store->openWall(QStringLiteral("Game"), BlockKind::App);
    EXPECT_TRUE(root().wallLayer()->isVisible());
    wallActions.close();
    EXPECT_FALSE(store->wall().has_value());
}

TEST_F(RootViewTest, ToastTiming)
{
    // A new text replaces the old one and gets its own 2.6 s.
    store->showToast(QStringLiteral("A"));
    timers.advance(1000ms);
    store->showToast(QStringLiteral("B"));
    EXPECT_EQ(root().toastView()->message(), QStringLiteral("B"));
    timers.advance(1600ms);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("B")));
    timers.advance(1000ms);
    EXPECT_FALSE(store->toast().has_value());
    test::settle(window.get());
    EXPECT_FALSE(root().toastView()->isVisible());

    // The same text again does not extend its time.
    store->showToast(QStringLiteral("A"));
    timers.advance(1000ms);
    store->showToast(QStringLiteral("A"));
    timers.advance(1599ms);
    EXPECT_TRUE(store->toast().has_value());
    timers.advance(1ms);
    EXPECT_FALSE(store->toast().has_value());

    // Cleared elsewhere: the old wait clears nothing later.
    store->showToast(QStringLiteral("A"));
    timers.advance(1000ms);
    store->clearToast();
    test::settle(window.get());
    EXPECT_FALSE(root().toastView()->isVisible());
    timers.advance(1000ms);
    store->showToast(QStringLiteral("C"));
    timers.advance(1000ms);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("C")));
    timers.advance(1600ms);
    EXPECT_FALSE(store->toast().has_value());
}

// A press of the focused toggle is heard by its new name, the theme the next press brings; a click while the
// focus is elsewhere tells nothing.
TEST_F(RootViewTest, APressOfTheFocusedThemeToggleIsHeardByItsNewName)
{
    IconButton* toggle = root().titleBar()->themeToggle();
    struct Case {
        bool focused;
        const char* heard;
    };
    for (const Case& c : {Case{true, "切换到暗色主题"}, Case{true, "切换到亮色主题"}, Case{false, nullptr}}) {
        SCOPED_TRACE(c.heard ? c.heard : "unfocused");
        if (c.focused)
            toggle->setFocus(Qt::TabFocusReason);
        else
            toggle->clearFocus();
        test::Announcements announcements;
        if (c.focused)
            QTest::keyClick(toggle, Qt::Key_Space);
        else
            QTest::mouseClick(toggle, Qt::LeftButton);
        test::settle(window.get());
        EXPECT_EQ(announcements.heard(), c.heard ? QStringList{QString::fromUtf8(c.heard)} : QStringList());
    }
}

TEST_F(RootViewTest, TheThemeToggleRecoloursWithoutRebuildingScreens)
{
    std::map<ViewID, QWidget*> pages;
    for (const ViewID view : {ViewID::Blocklist, ViewID::Stats, ViewID::Settings, ViewID::Focus}) {
        store->navigate(view);
        pages[view] = root().page(view);
    }
    IconButton* toggle = root().titleBar()->themeToggle();
    EXPECT_EQ(toggle->icon(), IconID::Sun);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("切换到亮色主题"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(toggle)->text(QAccessible::Name), QStringLiteral("切换到亮色主题"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Its own name, not only the tooltip's, which a screen reader reads with the toggle.
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("切换到暗色主题"));
    EXPECT_EQ(store->state().theme, AppTheme::Light);
    EXPECT_EQ(toggle->icon(), IconID::Moon);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("切换到暗色主题"));
    EXPECT_EQ(root().paletteContext()->palette(), Palette::light());
    for (const auto& [view, page] : pages)
        EXPECT_EQ(root().page(view), page);
    MotionValue::finishAll(window.get());
    const QImage light = root().grab().toImage();
    EXPECT_EQ(light.pixelColor(5, root().height() / 2), Palette::light().bg);     // the sidebar
    EXPECT_EQ(light.pixelColor(root().width() / 2, 5), Palette::light().surface); // the title bar
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(root().grab().toImage().pixelColor(5, root().height() / 2), Palette::dark().bg);
}

TEST_F(RootViewTest, TheStatusBarShowsTheSessionAndTheHostsFailure)
{
    StatusBar* bar = root().statusBar();
    EXPECT_EQ(bar->sessionPill()->text(), QStringLiteral("空闲"));
    EXPECT_FALSE(bar->sessionPill()->isActive());
    EXPECT_FALSE(bar->errorPill()->isVisible());
    EXPECT_EQ(bar->hint()->sourceText(), QStringLiteral("Ctrl+, 设置"));

    store->startFocus(1500, FocusMode::Pomodoro, QStringLiteral("学习"), ProtectionLevel::None);
    EXPECT_EQ(bar->sessionPill()->text(), QStringLiteral("专注中"));
    EXPECT_TRUE(bar->sessionPill()->isActive());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar->sessionPill())->text(QAccessible::Name),
              QStringLiteral("专注中"));

    store->setPrivilegedError(QStringLiteral("权限 <b>不足</b>"));
    ASSERT_TRUE(bar->errorPill()->isVisible());
    EXPECT_EQ(bar->errorPill()->text(), QStringLiteral("拦截未生效 · 权限 <b>不足</b>"));
    EXPECT_EQ(bar->errorPill()->toolTip(), QStringLiteral("无法写入 /etc/hosts，网站拦截当前不生效。"));
    EXPECT_LT(bar->errorPill()->geometry().right(), bar->hint()->geometry().left());
    store->setPrivilegedError(std::nullopt);
    EXPECT_FALSE(bar->errorPill()->isVisible());
    store->terminateFocus();
    EXPECT_EQ(bar->sessionPill()->text(), QStringLiteral("空闲"));
}

// A change the state file could not take is said beside the session's state, to the eye and to a screen
// reader, until a save holds it.
TEST_F(RootViewTest, TheSessionPillSaysWhileAChangeIsNotSaved)
{
    SessionPill* pill = root().statusBar()->sessionPill();
    // A folder where the state file belongs: no save reaches it.
    QFile::remove(store->fileUrl());
    ASSERT_TRUE(QDir().mkpath(store->fileUrl()));
    store->setSettings([](Settings& s) { s.penalty = 9; });
    ASSERT_NE(store->save(), std::nullopt);
    EXPECT_EQ(pill->text(), QStringLiteral("空闲 · 未保存"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pill)->text(QAccessible::Name), QStringLiteral("空闲 · 未保存"));
    store->startFocus(1500, FocusMode::Pomodoro, QStringLiteral("学习"), ProtectionLevel::None);
    EXPECT_EQ(pill->text(), QStringLiteral("专注中 · 未保存"));
    QApplication::processEvents();
    MotionValue::finishAll(window.get());
    EXPECT_GE(pill->width(), pill->sizeHint().width());
    test::keepGrab(root().statusBar()->grab().toImage(), QStringLiteral("status-bar-unsaved"));

    ASSERT_TRUE(QDir(store->fileUrl()).removeRecursively());
    ASSERT_EQ(store->save(), std::nullopt);
    EXPECT_EQ(pill->text(), QStringLiteral("专注中"));
}

// The dot, and while a session is active the ring around it, keep clear of the pill's border and of its text,
// as the idle dot does: the columns and rows of background between them, counted on the painted pill.
TEST_F(RootViewTest, TheSessionDotAndItsRingKeepClearOfTheTextAndTheBorder)
{
    SessionPill* pill = root().statusBar()->sessionPill();
    const QColor bg = Palette::dark().bg;
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "idle");
        if (active)
            store->startFocus(1500, FocusMode::Pomodoro, QStringLiteral("学习"), ProtectionLevel::None);
        MotionValue::finishAll(window.get());
        const QImage image = pill->grab().toImage();
        const auto inked = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return std::max({std::abs(c.red() - bg.red()), std::abs(c.green() - bg.green()),
                             std::abs(c.blue() - bg.blue())}) > 12;
        };
        // Inside the border and clear of its rounded corners.
        const int top = Metrics::radiusSm;
        const int bottom = image.height() - 1 - Metrics::radiusSm;
        const auto columnInked = [&](int x) {
            for (int y = top; y <= bottom; ++y)
                if (inked(x, y))
                    return true;
            return false;
        };
        int x = 1;
        while (x < image.width() - 1 && !columnInked(x))
            ++x;
        const int markLeft = x;
        while (x < image.width() - 1 && columnInked(x))
            ++x;
        const int markRight = x; // one past
        while (x < image.width() - 1 && !columnInked(x))
            ++x;
        const int textLeft = x;
        ASSERT_LT(textLeft, image.width() - 1);
        int above = image.height();
        int below = image.height();
        for (int column = markLeft; column < markRight; ++column) {
            int y = 1;
            while (y < image.height() - 1 && !inked(column, y))
                ++y;
            above = std::min(above, y - 1);
            y = image.height() - 2;
            while (y > 0 && !inked(column, y))
                --y;
            below = std::min(below, image.height() - 2 - y);
        }
        EXPECT_GE(markLeft - 1, 3);
        EXPECT_GE(textLeft - markRight, 4);
        EXPECT_GE(above, 3);
        EXPECT_GE(below, 3);
        // The ring, not only the dot, is measured while active.
        EXPECT_EQ(markRight - markLeft, active ? 13 : 7);
    }
}

TEST_F(RootViewTest, EveryControlHasAnAccessibleName)
{
    const std::pair<ViewID, const char*> entries[] = {
        {ViewID::Focus, "专注"}, {ViewID::Blocklist, "黑名单"}, {ViewID::Stats, "统计"}, {ViewID::Settings, "设置"}};
    for (const auto& [view, name] : entries) {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(root().sidebar()->item(view));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(name));
        // One of the screens, "selected" while shown.
        EXPECT_EQ(item->role(), QAccessible::RadioButton);
        EXPECT_EQ(item->state().checked, view == ViewID::Focus);
        // One Tab stop, as a radio group: the entry of the screen shown.
        EXPECT_EQ(root().sidebar()->item(view)->focusPolicy(), view == ViewID::Focus ? Qt::TabFocus : Qt::NoFocus);
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            EXPECT_FALSE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty())
                << button->objectName().toStdString();
        }
    }
}

TEST_F(RootViewTest, TheToastAndTheWallFadeInAndOut)
{
    store->showToast(QStringLiteral("已保存"));
    auto* fading = qobject_cast<QGraphicsOpacityEffect*>(root().toastView()->graphicsEffect());
    ASSERT_NE(fading, nullptr);
    EXPECT_LT(fading->opacity(), 1.0);
    test::settle(window.get());
    EXPECT_EQ(root().toastView()->graphicsEffect(), nullptr); // fully shown, drawn without an effect

    store->openWall(QStringLiteral("a.example"), BlockKind::Website);
    EXPECT_TRUE(root().wallLayer()->isVisible());
    EXPECT_NE(root().wallLayer()->graphicsEffect(), nullptr);
    test::settle(window.get());
    EXPECT_EQ(root().wallLayer()->graphicsEffect(), nullptr);
    store->closeWall();
    EXPECT_TRUE(root().wallLayer()->isVisible());
    EXPECT_NE(root().wallContent(), nullptr);
    // Opened again while it fades out: the same wall comes back.
    store->openWall(QStringLiteral("b.example"), BlockKind::Website);
    test::settle(window.get());
    EXPECT_TRUE(root().wallLayer()->isVisible());
    ASSERT_NE(root().wallContent(), nullptr);
    const auto* target = root().wallContent()->findChild<WallText*>(QStringLiteral("wallTarget"));
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->text().contains(QStringLiteral("b.example"))) << target->text().toStdString();
}

// A screen reader can press the blocklist's "一键添加" and then "添加" beneath the open drawer: the drawer
// shown is the later of the two in the screen (the quick-add one), and closing the window afterwards builds
// neither drawer again inside the dying window.
TEST_F(RootViewTest, TheWindowGoesWithBothBlocklistDrawersRequested)
{
    store->navigate(ViewID::Blocklist);
    test::settle(window.get());
    QWidget* page = root().currentPage();
    page->findChild<QAbstractButton*>(QStringLiteral("quickAddButton"))->click();
    page->findChild<QAbstractButton*>(QStringLiteral("addButton"))->click();
    test::settle(window.get());
    ASSERT_NE(root().modalHost()->currentContent(), nullptr);
    EXPECT_EQ(root().modalHost()->currentContent()->objectName(), QStringLiteral("quickAddDrawer"));
    int builtWhileGoing = 0;
    ModalHost* host = root().modalHost();
    QObject::connect(host, &ModalHost::presentationChanged, [&] {
        if (host->currentContent())
            ++builtWhileGoing;
    });
    window.reset();
    EXPECT_EQ(builtWhileGoing, 0);
}

TEST_F(RootViewOnBlocklist, ASwitchAwayAndBackReturnsToTheWebsitesWithoutASearch)
{
    BlocklistView* view = blocklist();
    chooseApps();
    searchField()->setFocus();
    QTest::keyClicks(searchField(), QStringLiteral("zz"));
    ASSERT_EQ(view->tab(), BlocklistTab::Apps);

    // Hidden to the tray and shown again is no switch.
    window->hide();
    window->show();
    test::settle(window.get());
    EXPECT_EQ(view->tab(), BlocklistTab::Apps);
    EXPECT_EQ(searchField()->text(), QStringLiteral("zz"));

    switchAwayAndBack();
    ASSERT_EQ(blocklist(), view);
    EXPECT_EQ(view->tab(), BlocklistTab::Websites);
    EXPECT_TRUE(searchField()->text().isEmpty());
    EXPECT_EQ(searchField()->placeholderText(), QStringLiteral("搜索域名或关键字…"));
    const auto* tabs = view->findChild<SegmentedControl*>(QStringLiteral("blocklistTabs"));
    EXPECT_EQ(tabs->value().toInt(), int(BlocklistTab::Websites));
    const auto rows = view->findChildren<BlocklistRow*>();
    const auto shownRows = std::count_if(rows.begin(), rows.end(), [](BlocklistRow* row) { return row->isVisible(); });
    ASSERT_FALSE(store->state().blocklist.websites.empty());
    EXPECT_EQ(std::size_t(shownRows), store->state().blocklist.websites.size());
}

TEST_F(RootViewOnBlocklist, EveryDrawerAndDialogLeavesWithTheScreen)
{
    struct Case {
        const char* opener;
        const char* modal;
    };
    const Case cases[] = {
        {"addButton", "addDrawer"},
        {"quickAddButton", "quickAddDrawer"},
        {"exceptionsButton", "exceptionsDialog"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(shownPart(QString::fromLatin1(c.opener)));
        test::click(shownPart(QString::fromLatin1(c.opener)));
        test::settle(window.get());
        ASSERT_EQ(shownModal(), QString::fromLatin1(c.modal));

        window->hide();
        window->show();
        test::settle(window.get());
        EXPECT_EQ(shownModal(), QString::fromLatin1(c.modal)) << c.modal;

        switchAwayAndBack();
        EXPECT_FALSE(root().modalHost()->isPresenting()) << c.modal;
        // The request itself is gone: the next opening shows the screen's own modal again.
        test::click(shownPart(QString::fromLatin1(c.opener)));
        test::settle(window.get());
        EXPECT_EQ(shownModal(), QString::fromLatin1(c.modal));
        root().escape();
        test::settle(window.get());
        EXPECT_FALSE(root().modalHost()->isPresenting()) << c.modal;
    }
}

TEST_F(RootViewOnBlocklist, TwoRequestsAtOnceBothLeaveWithTheScreen)
{
    // A screen reader can still press the page's buttons under an open drawer.
    blocklist()->findChild<TextButton*>(QStringLiteral("quickAddButton"))->click();
    blocklist()->findChild<TextButton*>(QStringLiteral("addButton"))->click();
    test::settle(window.get());
    ASSERT_TRUE(root().modalHost()->isPresenting());
    switchAwayAndBack();
    EXPECT_FALSE(root().modalHost()->isPresenting());
}

// The settings screen keeps its tab and its privacy dialog while the window is only hidden to the tray;
// a switch to another screen takes the dialog away with it and brings the screen back on its first tab.
TEST_F(RootViewTest, TheSettingsScreenStartsAfreshAfterASwitchButNotAfterTheTray)
{
    store->navigate(ViewID::Settings);
    test::settle(window.get());
    auto* settings = qobject_cast<SettingsView*>(root().page(ViewID::Settings));
    ASSERT_NE(settings, nullptr);
    settings->setTab(SettingsTab::About);
    settings->setPrivacyOpen(true);
    test::settle(window.get());
    ASSERT_TRUE(root().modalHost()->isPresenting());

    window->hide();
    window->show();
    test::settle(window.get());
    EXPECT_EQ(settings->tab(), SettingsTab::About);
    EXPECT_TRUE(settings->isPrivacyOpen());
    EXPECT_TRUE(root().modalHost()->isPresenting());

    press(Qt::Key_3, Qt::ControlModifier); // the dialog holds the keyboard: nothing happens
    test::settle(window.get());
    EXPECT_EQ(store->state().view, ViewID::Settings);
    EXPECT_TRUE(settings->isPrivacyOpen());
    store->navigate(ViewID::Stats); // as the tray does
    test::settle(window.get());
    EXPECT_FALSE(root().modalHost()->isPresenting());
    EXPECT_FALSE(root().modalHost()->isVisible());
    press(Qt::Key_4, Qt::ControlModifier);
    test::settle(window.get());
    ASSERT_EQ(store->state().view, ViewID::Settings);
    EXPECT_EQ(settings->tab(), SettingsTab::General);
    EXPECT_FALSE(settings->isPrivacyOpen());
    EXPECT_FALSE(root().modalHost()->isPresenting());
}
