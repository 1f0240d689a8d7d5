#include "keyboard_window.h"
#include "store/state_store.h"
#include "support/qt_printers.h"
#include "support/screen_fixture.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/toast_view.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/status_bar.h"
#include "ui_support/accessibility_walk.h"
#include "ui_support/announcements.h"
#include "ui_support/widget_probe.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using namespace tolvane;

namespace {

// The real window over a real store in a temporary home, driven by key presses only.
class KeyboardWalkTest : public test::KeyboardWindowTest {
public:
    void open(ViewID view, const std::function<void(AppState&)>& prepare = {})
    {
        AppState state;
        state.view = view;
        state.theme = AppTheme::Light;
        if (prepare)
            prepare(state);
        openWindow(std::move(state));
    }

    // The names Tab visits from where the focus is now until it comes back (at most `limit`).
    QStringList walk(bool forward = true, int limit = 80)
    {
        QStringList names;
        QWidget* start = QApplication::focusWidget();
        for (int i = 0; i < limit; ++i) {
            key(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            QWidget* now = QApplication::focusWidget();
            names << nameOf(now);
            if (now == start)
                break;
        }
        return names;
    }

    QStringList reversed(QStringList names)
    {
        std::reverse(names.begin(), names.end());
        return names;
    }

    StateStore& theStore() { return *store; }

    void lockBlocklist()
    {
        setPassword(QStringLiteral("right"));
        store->setSettings([](Settings& s) { s.lockBlacklist = true; });
        test::settle(window.get());
    }
};

void walkTestRules(AppState& state)
{
    state.blocklist.websites = {
        {QStringLiteral("w1"),
         QStringLiteral("weibo.com"),
         RuleType::Domain,
         {},
         true,
         0,
         {QStringLiteral("a.weibo.com")}},
        {QStringLiteral("w2"), QStringLiteral("*.douyin.com"), RuleType::Wildcard, {}, false, 0, {}}};
}

void walkTestSchedule(AppState& state)
{
    state.focusConfig.mode = FocusMode::Schedule;
    state.focusSchedules = {{QStringLiteral("s1"),
                             {1, 2, 3},
                             9 * 60,
                             11 * 60,
                             QStringLiteral("上午"),
                             ProtectionLevel::Regret,
                             true,
                             std::nullopt}};
}

struct ScreenWalk {
    const char* name;
    ViewID view;
    std::function<void(AppState&)> prepare;
    QStringList expected;                           // from the first control on, in Tab order
    std::function<void(KeyboardWalkTest&)> reach{}; // keys that bring the screen to the state walked
};

// A strict session that only the unlock challenge (the password) or the penalty ends early.
void walkTestForced(AppState& state)
{
    state.settings.forcedFocus = true;
    state.focusConfig.protection = ProtectionLevel::Strict;
}

void walkTestStart(KeyboardWalkTest& t)
{
    t.tabTo(QStringLiteral("开始专注"), Qt::Key_Space);
}

// Moves the choice of the segmented control named `from` with the arrow `key`, `times` times.
std::function<void(KeyboardWalkTest&)> walkTestSegment(QString from, Qt::Key key, int times)
{
    return [from, key, times](KeyboardWalkTest& t) {
        t.tabTo(from);
        for (int i = 0; i < times; ++i)
            t.key(key);
    };
}

void PrintTo(const ScreenWalk& walk, std::ostream* out)
{
    *out << walk.name;
}

class KeyboardScreenWalk : public KeyboardWalkTest, public ::testing::WithParamInterface<ScreenWalk> {};

// From nothing focused, Tab visits every control of the screen in reading order: the title bar's theme
// toggle, the sidebar's entry of the screen shown, then the screen from top to bottom; Shift+Tab walks back.
TEST_P(KeyboardScreenWalk, TabVisitsEveryControlInReadingOrder)
{
    ASSERT_NO_FATAL_FAILURE(open(GetParam().view, GetParam().prepare));
    if (GetParam().reach)
        GetParam().reach(*this);
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    key(Qt::Key_Tab);
    QStringList forward{nameOf(QApplication::focusWidget())};
    forward << walk();
    ASSERT_FALSE(forward.isEmpty());
    forward.removeLast(); // back at the first
    EXPECT_EQ(forward, GetParam().expected);
    QStringList backward = walk(false);
    backward.removeLast();
    EXPECT_EQ(backward, reversed(GetParam().expected.mid(1)));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, KeyboardScreenWalk,
    ::testing::Values(
        ScreenWalk{"focus",
                   ViewID::Focus,
                   {},
                   // The break options are one choice: one stop, the chosen one; their buttons a stop each.
                   {"切换到暗色主题", "专注", "开始专注", "番茄", "25 分钟", "5 分钟", "编辑 5 分钟", "删除 5 分钟",
                    "编辑 10 分钟", "删除 10 分钟", "编辑 15 分钟", "删除 15 分钟", "添加休息长度选项", "学习",
                    "添加主题", "反悔保护"}},
        ScreenWalk{"focus_schedules",
                   ViewID::Focus,
                   walkTestSchedule,
                   {"切换到暗色主题", "专注", "定时", "编辑 上午", "上午", "添加规则"}},
        ScreenWalk{"blocklist",
                   ViewID::Blocklist,
                   walkTestRules,
                   {"切换到暗色主题", "黑名单", "一键添加", "添加", "网页", "搜索", "例外 · 1 weibo.com",
                    "启用 weibo.com", "删除 weibo.com", "例外 *.douyin.com", "启用 *.douyin.com", "删除 *.douyin.com"}},
        ScreenWalk{"stats", ViewID::Stats, {}, {"切换到暗色主题", "统计"}},
        ScreenWalk{
            "settings",
            ViewID::Settings,
            {},
            {"切换到暗色主题", "设置",     "通用",         "开机自启动",     "拦截声音",         "桌面通知",
             "专注开始",       "专注结束", "拦截提醒",     "异常提醒",       "解锁失败",         "拦截提醒间隔",
             "English",        "亮色",     "开启严格模式", "解锁密码",       "解锁密码",         "抄写短语",
             "等待倒计时",     "¥10",      "自定义罚金",   "拦截任务管理器", "阻止修改系统时间", "阻止安装新软件"}},
        ScreenWalk{"focus_running", ViewID::Focus, {}, {"切换到暗色主题", "专注", "终止"}, walkTestStart},
        ScreenWalk{"focus_forced",
                   ViewID::Focus,
                   walkTestForced,
                   {"切换到暗色主题", "专注", "输入密码终止", "支付罚金 ¥10"},
                   walkTestStart},
        ScreenWalk{"blocklist_apps",
                   ViewID::Blocklist,
                   walkTestRules,
                   {"切换到暗色主题", "黑名单", "一键添加", "添加", "应用", "搜索"},
                   walkTestSegment("网页", Qt::Key_Right, 1)},
        ScreenWalk{"settings_rules",
                   ViewID::Settings,
                   {},
                   {"切换到暗色主题", "设置", "黑名单规则", "拦截页主标题", "拦截页副标题（自定义提醒）"},
                   walkTestSegment("通用", Qt::Key_Right, 1)},
        ScreenWalk{"settings_shortcuts",
                   ViewID::Settings,
                   {},
                   {"切换到暗色主题", "设置", "快捷键"},
                   walkTestSegment("通用", Qt::Key_Right, 2)},
        ScreenWalk{"settings_help",
                   ViewID::Settings,
                   {},
                   {"切换到暗色主题", "设置", "使用说明"},
                   walkTestSegment("通用", Qt::Key_Right, 3)},
        ScreenWalk{"settings_about",
                   ViewID::Settings,
                   {},
                   {"切换到暗色主题", "设置", "关于", "检查更新", "隐私协议", "偏好设置", "专注配置", "黑名单",
                    "定时规则", "统计数据", "导出…", "导入…", "安装 特权助手", "打开扩展文件夹"},
                   walkTestSegment("通用", Qt::Key_Left, 1)}),
    [](const ::testing::TestParamInfo<ScreenWalk>& info) { return std::string(info.param.name); });

struct LayerWalk {
    const char* name;
    ViewID view;
    std::function<void(KeyboardWalkTest&)> openLayer; // by keys only
    QString title;                                    // the layer's accessible name
    QStringList expected;                             // the focus on opening, then Tab after Tab
    QString opener;                                   // where the focus returns when it closes
    std::function<void(AppState&)> prepare = walkTestRules;
};

void walkTestForcedWithRules(AppState& state)
{
    walkTestRules(state);
    walkTestForced(state);
}

void PrintTo(const LayerWalk& walk, std::ostream* out)
{
    *out << walk.name;
}

class KeyboardLayerWalk : public KeyboardWalkTest, public ::testing::WithParamInterface<LayerWalk> {
public:
    // The layer on top in the window, if any.
    KeyboardLayer* layer() const { return KeyboardLayer::topLayer(window.get()); }
};

// Each drawer, dialog and the wall: the focus moves in to the field its screen names (else its first
// control), Tab cycles inside and never leaves, typing never reaches the screen beneath, what it covers
// refuses accessible presses, and closing gives the focus back.
TEST_P(KeyboardLayerWalk, HoldsTheKeyboardWhileItIsOpen)
{
    const LayerWalk& param = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(param.view, param.prepare));
    param.openLayer(*this);
    KeyboardLayer* top = layer();
    ASSERT_NE(top, nullptr) << "nothing holds the keyboard";
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(top);
    EXPECT_EQ(iface->role(), QAccessible::Dialog);
    EXPECT_EQ(iface->text(QAccessible::Name), param.title);

    QStringList names{nameOf(QApplication::focusWidget())};
    for (qsizetype i = 1; i < param.expected.size() * 2; ++i) {
        key(Qt::Key_Tab);
        names << nameOf(QApplication::focusWidget());
        EXPECT_TRUE(top->isAncestorOf(QApplication::focusWidget())) << "Tab left the layer at " << i;
    }
    EXPECT_EQ(names.mid(0, param.expected.size()), param.expected);
    const qsizetype count = param.expected.size();
    EXPECT_EQ(names.mid(count), param.expected) << "Tab does not cycle";
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), param.expected.at((2 * count - 2) % count));

    // Beneath: the sidebar does not switch the screen, neither by a screen reader's press nor by typing.
    const ViewID before = store->state().view;
    EXPECT_FALSE(test::pressThroughAccessibility(window->root().sidebar()->item(ViewID::Stats)));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abcd"));
    test::settle(window.get());
    EXPECT_EQ(store->state().view, before);
    EXPECT_TRUE(top->isAncestorOf(QApplication::focusWidget()));

    key(Qt::Key_Escape);
    EXPECT_EQ(layer(), nullptr);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), param.opener) << "the focus did not return";
}

INSTANTIATE_TEST_SUITE_P(
    Layers, KeyboardLayerWalk,
    ::testing::Values(
        LayerWalk{"add_drawer",
                  ViewID::Blocklist,
                  [](KeyboardWalkTest& t) { t.tabTo(QStringLiteral("添加"), Qt::Key_Space); },
                  QStringLiteral("添加黑名单规则"),
                  {"网址 / 域名 / 关键字", "例外（放行子域名，可选）", "取消", "关闭", "网页"},
                  QStringLiteral("添加")},
        LayerWalk{"quick_add_drawer",
                  ViewID::Blocklist,
                  [](KeyboardWalkTest& t) { t.tabTo(QStringLiteral("一键添加"), Qt::Key_Return); },
                  QStringLiteral("一键添加热门网站"),
                  {"关闭", "社交网络", "社交网络 0/8", "视频娱乐", "视频娱乐 0/7", "游戏", "游戏 0/6", "购物电商",
                   "购物电商 0/6", "新闻资讯", "新闻资讯 0/5", "成人内容", "成人内容 0/5", "取消"},
                  QStringLiteral("一键添加")},
        LayerWalk{"exceptions_dialog",
                  ViewID::Blocklist,
                  [](KeyboardWalkTest& t) { t.tabTo(QStringLiteral("例外 · 1 weibo.com"), Qt::Key_Space); },
                  QStringLiteral("例外管理 · weibo.com"),
                  {"例外", "添加", "完成", "移除 a.weibo.com"},
                  QStringLiteral("例外 · 1 weibo.com")},
        LayerWalk{"blocklist_unlock_dialog",
                  ViewID::Blocklist,
                  [](KeyboardWalkTest& t) {
                      auto& walk = t;
                      walk.lockBlocklist();
                      walk.tabTo(QStringLiteral("解锁编辑"), Qt::Key_Space);
                  },
                  QStringLiteral("解锁黑名单"),
                  {"解锁密码", "取消"},
                  QStringLiteral("解锁编辑")},
        LayerWalk{"schedule_drawer",
                  ViewID::Focus,
                  [](KeyboardWalkTest& t) {
                      auto& walk = t;
                      walk.tabTo(QStringLiteral("番茄"), Qt::Key_Left); // to 定时, wrapping
                      walk.tabTo(QStringLiteral("添加规则"), Qt::Key_Space);
                  },
                  QStringLiteral("添加定时"),
                  {"标题", "周日", "周一", "周二", "周三", "周四", "周五", "周六", "开始时间", "结束时间", "反悔保护",
                   "启用", "取消", "保存", "关闭"},
                  QStringLiteral("添加规则")},
        LayerWalk{"privacy_dialog",
                  ViewID::Settings,
                  [](KeyboardWalkTest& t) {
                      auto& walk = t;
                      walk.tabTo(QStringLiteral("通用"), Qt::Key_Left); // to 关于, wrapping
                      walk.tabTo(QStringLiteral("隐私协议"), Qt::Key_Space);
                  },
                  QStringLiteral("隐私协议"),
                  {"我知道了"},
                  QStringLiteral("隐私协议")},
        LayerWalk{"block_wall",
                  ViewID::Blocklist,
                  [](KeyboardWalkTest& t) {
                      auto& walk = t;
                      walk.tabTo(QStringLiteral("搜索"));
                      walk.theStore().openWall(QStringLiteral("weibo.com"), BlockKind::Website);
                      test::settle(walk.window.get());
                  },
                  QStringLiteral("澄·境 · 拦截"),
                  // 返回上一页 first: a reflex Return there starts nothing.
                  {"返回上一页", "请求 5 分钟临时解除"},
                  QStringLiteral("搜索")},
        LayerWalk{"forced_block_wall",
                  ViewID::Focus,
                  [](KeyboardWalkTest& t) {
                      walkTestStart(t);
                      t.theStore().openWall(QStringLiteral("weibo.com"), BlockKind::Website);
                      test::settle(t.window.get());
                  },
                  QStringLiteral("澄·境 · 拦截"),
                  {"返回上一页", "支付罚金解除"},
                  QStringLiteral("输入密码终止"),
                  walkTestForcedWithRules},
        // The unlock dialogs of the focus screen hold the keys as a drawer does; Escape answers 取消.
        LayerWalk{"focus_password_dialog",
                  ViewID::Focus,
                  [](KeyboardWalkTest& t) {
                      walkTestStart(t);
                      t.tabTo(QStringLiteral("输入密码终止"), Qt::Key_Space);
                  },
                  QStringLiteral("输入密码终止"),
                  {"解锁密码", "确认终止", "取消"},
                  QStringLiteral("输入密码终止"),
                  walkTestForced},
        LayerWalk{"focus_penalty_dialog",
                  ViewID::Focus,
                  [](KeyboardWalkTest& t) {
                      walkTestStart(t);
                      t.tabTo(QStringLiteral("支付罚金 ¥10"), Qt::Key_Space);
                  },
                  QStringLiteral("支付罚金 · 解除严格模式"),
                  {"解锁密码", "微信支付", "确认支付 ¥10", "取消"},
                  QStringLiteral("支付罚金 ¥10"),
                  walkTestForced},
        LayerWalk{"forced_wall_unlock",
                  ViewID::Focus,
                  [](KeyboardWalkTest& t) {
                      walkTestStart(t);
                      t.theStore().openWall(QStringLiteral("weibo.com"), BlockKind::Website);
                      test::settle(t.window.get());
                      t.key(Qt::Key_Tab); // from 返回上一页 round to 支付罚金解除
                      t.key(Qt::Key_Space);
                  },
                  QStringLiteral("支付罚金 · 解除严格模式"),
                  // The two payment methods are one stop, the chosen one; arrows move the choice.
                  {"解锁密码", "微信支付", "确认支付 ¥10", "取消"},
                  QStringLiteral("输入密码终止"),
                  walkTestForcedWithRules}),
    [](const ::testing::TestParamInfo<LayerWalk>& info) { return std::string(info.param.name); });

struct KeyAction {
    const char* name;
    ViewID view;
    QString control; // reached with Tab
    Qt::Key key;
    std::function<bool(const AppState&)> changed;
};

void PrintTo(const KeyAction& action, std::ostream* out)
{
    *out << action.name;
}

class KeyboardAction : public KeyboardWalkTest, public ::testing::WithParamInterface<KeyAction> {};

// Space presses buttons, chips, switches and check boxes, Return presses a focused button, arrows move the
// choice of a segmented control, of one-of-many chips and of the sidebar; the store shows the result.
TEST_P(KeyboardAction, ChangesTheStore)
{
    const KeyAction& action = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(action.view));
    ASSERT_FALSE(action.changed(store->state())) << "changed before the key";
    ASSERT_TRUE(tabTo(action.control)) << "Tab never reached " << action.control.toStdString();
    key(action.key);
    EXPECT_TRUE(action.changed(store->state()));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KeyboardAction,
    ::testing::Values(KeyAction{"sidebar_down", ViewID::Focus, QStringLiteral("专注"), Qt::Key_Down,
                                [](const AppState& s) { return s.view == ViewID::Blocklist; }},
                      KeyAction{"sidebar_up_wraps", ViewID::Focus, QStringLiteral("专注"), Qt::Key_Up,
                                [](const AppState& s) { return s.view == ViewID::Settings; }},
                      KeyAction{"segment_right", ViewID::Focus, QStringLiteral("番茄"), Qt::Key_Right,
                                [](const AppState& s) { return s.focusConfig.mode == FocusMode::Oneoff; }},
                      KeyAction{"button_space", ViewID::Focus, QStringLiteral("开始专注"), Qt::Key_Space,
                                [](const AppState& s) { return s.focusSession.isActive(); }},
                      KeyAction{"button_return", ViewID::Focus, QStringLiteral("开始专注"), Qt::Key_Return,
                                [](const AppState& s) { return s.focusSession.isActive(); }},
                      KeyAction{"chip_right", ViewID::Focus, QStringLiteral("25 分钟"), Qt::Key_Right,
                                [](const AppState& s) { return s.focusConfig.pomodoroMinutes == 45; }},
                      KeyAction{"several_chip_space", ViewID::Settings, QStringLiteral("抄写短语"), Qt::Key_Space,
                                [](const AppState& s) {
                                    const auto& m = s.settings.unlockPolicy.mechanisms;
                                    return std::find(m.begin(), m.end(), UnlockMechanism::Text) != m.end();
                                }},
                      KeyAction{"switch_space", ViewID::Focus, QStringLiteral("反悔保护"), Qt::Key_Space,
                                [](const AppState& s) { return s.focusConfig.protection == ProtectionLevel::None; }},
                      KeyAction{
                          "check_box_space", ViewID::Settings, QStringLiteral("专注开始"), Qt::Key_Space,
                          [](const AppState& s) { return !s.settings.notifyPolicy.isOn(NotifyEvent::SessionStart); }},
                      KeyAction{"icon_button_return", ViewID::Focus, QStringLiteral("切换到暗色主题"), Qt::Key_Return,
                                [](const AppState& s) { return s.theme == AppTheme::Dark; }}),
    [](const ::testing::TestParamInfo<KeyAction>& info) { return std::string(info.param.name); });

// Typing while the block wall covers a focused settings field reaches the wall, never the field: four
// characters there would have become the new unlock password.
// The window opens with the focus on the shown screen's first control (the sidebar's entry of a screen
// without one), ringed: the first Space presses what the user sees ringed, never the theme toggle.
TEST_F(KeyboardWalkTest, TheWindowOpensWithTheRingOnTheScreensFirstControl)
{
    const struct {
        ViewID view;
        const char* first;
    } cases[] = {{ViewID::Focus, "开始专注"},
                 {ViewID::Blocklist, "一键添加"},
                 {ViewID::Stats, "统计"},
                 {ViewID::Settings, "通用"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        open(c.view);
        QWidget* focused = QApplication::focusWidget();
        EXPECT_EQ(nameOf(focused), QString::fromUtf8(c.first));
        EXPECT_EQ(FocusRing::shownAround(window.get()), focused);
    }
}

// Strict mode refused for want of a password is seen and heard: at the narrowest window the line below the
// switch is scrolled into view with the switch, and each press is told once.
TEST_F(KeyboardWalkTest, StrictModeRefusedShowsAndTellsWhy)
{
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Settings));
    window->resize(900, 620);
    test::settle(window.get());
    ASSERT_TRUE(tabTo(QStringLiteral("开启严格模式")));
    QWidget* toggle = QApplication::focusWidget();
    test::Announcements heard;
    key(Qt::Key_Space);
    EXPECT_FALSE(store->state().settings.forcedFocus);
    auto* line = window->findChild<QWidget*>(QStringLiteral("passError"));
    ASSERT_TRUE(line && line->isVisible());
    QWidget* viewport = window->root().scrollArea()->viewport();
    const auto inView = [viewport](const QWidget* widget) {
        return viewport->rect().contains(QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()));
    };
    EXPECT_TRUE(inView(line));
    EXPECT_TRUE(inView(toggle));
    key(Qt::Key_Space);
    EXPECT_EQ(heard.heard(), QStringList(2, QStringLiteral("请先在上方输入解锁密码，再开启严格模式。")));
}

TEST_F(KeyboardWalkTest, TheWallTakesTheKeysFromAFocusedSettingsField)
{
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Settings));
    ASSERT_TRUE(tabTo(QStringLiteral("解锁密码")));
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    store->openWall(QStringLiteral("weibo.com"), BlockKind::Website);
    test::settle(window.get());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("q7x9"));
    timers.advance(std::chrono::seconds(2));
    test::settle(window.get());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(passwords.isSet());

    store->closeWall();
    test::settle(window.get());
    EXPECT_EQ(QApplication::focusWidget(), field) << "the focus did not come back to the field";
}

// The toast is announced, and the session pill is a status line a screen reader can read.
TEST_F(KeyboardWalkTest, TheToastAndTheStatusAreReadable)
{
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Focus));
    store->showToast(QStringLiteral("已保存"));
    test::settle(window.get());
    QAccessibleInterface* toast = QAccessible::queryAccessibleInterface(window->root().toastView());
    EXPECT_EQ(toast->role(), QAccessible::Notification);
    EXPECT_EQ(toast->text(QAccessible::Name), QStringLiteral("已保存"));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window->root().statusBar());
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    QAccessibleInterface* pill = QAccessible::queryAccessibleInterface(window->root().statusBar()->sessionPill());
    EXPECT_EQ(pill->role(), QAccessible::StaticText);
    EXPECT_EQ(pill->text(QAccessible::Name), QStringLiteral("空闲"));
    ASSERT_TRUE(tabTo(QStringLiteral("开始专注"), Qt::Key_Space));
    EXPECT_EQ(pill->text(QAccessible::Name), QStringLiteral("专注中"));
}

} // namespace
namespace {

// While a closed drawer fades out its controls are still drawn, but Tab passes them by: focus that went in
// would be thrown out again when the drawer is hidden.
TEST_F(KeyboardWalkTest, TabNeverEntersADrawerThatIsLeaving)
{
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Blocklist, walkTestRules));
    ASSERT_TRUE(tabTo(QStringLiteral("添加"), Qt::Key_Space));
    KeyboardLayer* drawer = KeyboardLayer::topLayer(window.get());
    ASSERT_NE(drawer, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(drawer->isVisible()) << "the drawer should still be fading out";
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(drawer->isAncestorOf(QApplication::focusWidget())) << "Tab " << i;
    }
}

} // namespace
namespace {

// The start button goes once the session runs; the focus it had moves on to the session's own controls.
TEST_F(KeyboardWalkTest, StartingFromTheKeyboardLeavesTheFocusOnTheSessionsControls)
{
    ASSERT_NO_FATAL_FAILURE(open(ViewID::Focus));
    ASSERT_TRUE(tabTo(QStringLiteral("开始专注"), Qt::Key_Return));
    ASSERT_TRUE(store->state().focusSession.isActive());
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("终止"));
}

} // namespace
