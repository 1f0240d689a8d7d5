#include "keyboard_window.h"
#include "store/state_store.h"
#include "support/qt_printers.h"
#include "ui/focus/focus_dialogs.h"
#include "ui/focus/focus_view.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/shell/sidebar.h"
#include "ui/unlock/unlock_challenge_fields.h"
#include "ui/wall/wall_button.h"
#include "ui_support/announcements.h"
#include "ui_support/widget_probe.h"

#include <functional>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using namespace tolvane;
using namespace std::chrono_literals;

namespace {

const QSize smallest(900, 620);
const QSize usual(1180, 780);

// A forced strict session with an unlock password ("right") in the real window, driven by key presses.
class UnlockKeysTest : public test::KeyboardWindowTest {
public:
    void open(
        std::vector<UnlockMechanism> mechanisms, QSize size = smallest, AppTheme theme = AppTheme::Light,
        bool forced = true, std::function<double()> draw = [] { return 0.9; }) // every payment succeeds
    {
        AppState state;
        state.view = ViewID::Focus;
        state.theme = theme;
        state.settings.forcedFocus = forced;
        state.focusConfig.protection = ProtectionLevel::Strict;
        state.settings.unlockPolicy = UnlockPolicy{std::move(mechanisms), 30, 3}.normalized();
        window.reset();
        makeStore(std::move(state));
        RootView::Options options;
        options.timers = &timers;
        options.draw = std::move(draw);
        window = std::make_unique<MainWindow>(*store, options);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        setPassword(QStringLiteral("right"));
        window->resize(size);
        test::settle(window.get());
    }

    void startSession()
    {
        ASSERT_TRUE(tabTo(QStringLiteral("开始专注"), Qt::Key_Space));
        ASSERT_TRUE(store->state().focusSession.isActive());
    }

    void openWall()
    {
        store->openWall(QStringLiteral("Game"), BlockKind::App);
        test::settle(window.get());
        ASSERT_NE(window->root().wallContent(), nullptr);
    }

    template <class T = QWidget>
    T* onWall(const char* name) const
    {
        QWidget* wall = window->root().wallContent();
        T* found = wall ? wall->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    FocusView* focusView() const { return window->findChild<FocusView*>(); }

    // Wholly inside the view of every scroll area around it, and inside the window.
    static bool inView(const QWidget* widget)
    {
        if (!widget || !widget->isVisible())
            return false;
        for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
            const auto* scroll = qobject_cast<const QScrollArea*>(w);
            if (!scroll)
                continue;
            const QRect place(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
            if (!scroll->viewport()->rect().contains(place))
                return false;
        }
        const QRect inWindow(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
        return widget->window()->rect().contains(inWindow);
    }

    // Tab and Shift+Tab, `times` each, never take the focus out of `layer`.
    void expectKeysHeldIn(const QWidget* layer, int times = 14)
    {
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            for (int i = 0; i < times; ++i) {
                key(Qt::Key_Tab, modifiers);
                QWidget* focused = QApplication::focusWidget();
                EXPECT_TRUE(focused && layer->isAncestorOf(focused))
                    << "Tab " << i << (modifiers ? " with Shift" : "") << " went to " << nameOf(focused).toStdString();
                EXPECT_TRUE(inView(focused)) << nameOf(focused).toStdString() << " is out of view";
            }
        }
    }

    void grab(const QString& name) { test::keepGrab(test::grabSettled(window.get()), name); }
};

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

// Each unlock dialog of the focus screen, opened from the keyboard at the window's smallest size and at its
// usual one, in both themes: it shows whole with its first field focused in view, Tab and Shift+Tab stay in it
// and in view, and a screen shortcut waits, leaving the dialog and what was typed as they were.
TEST_F(UnlockKeysTest, TheFocusScreensUnlockDialogsShowWholeAndHoldTheKeys)
{
    struct Case {
        const char* opener;
        const char* name;
        const char* title;
        const char* explained; // told first, before the phrase and the status line
        const char* intro;     // what the first field is described by
    };
    const Case cases[] = {
        {"输入密码终止", "passwordDialog", "输入密码终止", "完成解锁要求后，立即终止本次严格模式会话。",
         "完成解锁要求后，立即终止本次严格模式会话。"},
        {"支付罚金 ¥10", "unlockDialog", "支付罚金 · 解除严格模式",
         "完成解锁要求并支付成功后，解除严格模式锁定。罚金 ¥10。",
         "完成解锁要求并支付成功后，解除严格模式锁定。罚金 ¥10"},
    };
    for (const QSize size : {smallest, usual}) {
        for (const AppTheme theme : {AppTheme::Light, AppTheme::Dark}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at " + sizeText(size).toStdString());
                ASSERT_NO_FATAL_FAILURE(
                    open({UnlockMechanism::Password, UnlockMechanism::Text, UnlockMechanism::Delay}, size, theme));
                ASSERT_NO_FATAL_FAILURE(startSession());
                ASSERT_TRUE(tabTo(QString::fromUtf8(c.opener), Qt::Key_Space));
                auto* dialog = window->findChild<KeyboardLayer*>(QString::fromLatin1(c.name));
                ASSERT_NE(dialog, nullptr);
                ASSERT_TRUE(dialog->isHolding());
                EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("解锁密码"));
                EXPECT_EQ(
                    QAccessible::queryAccessibleInterface(QApplication::focusWidget())->text(QAccessible::Description),
                    QString::fromUtf8(c.intro));
                EXPECT_TRUE(inView(QApplication::focusWidget())) << "the first field is out of view";
                EXPECT_TRUE(inView(dialog)) << "the dialog is not whole in view";
                QAccessibleInterface* told = QAccessible::queryAccessibleInterface(dialog);
                EXPECT_EQ(told->role(), QAccessible::Dialog);
                EXPECT_EQ(told->text(QAccessible::Name), QString::fromUtf8(c.title));
                EXPECT_EQ(told->text(QAccessible::Description),
                          QString::fromUtf8(c.explained) + store->unlock()->challenge.phrase +
                              QStringLiteral("。还需：输入解锁密码 · 抄写解锁短语 · 等待 30 秒"));
                grab(QStringLiteral("unlock-%1-%2-%3")
                         .arg(QString::fromLatin1(c.name), sizeText(size),
                              theme == AppTheme::Light ? QStringLiteral("light") : QStringLiteral("dark")));

                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ri"));
                ASSERT_NO_FATAL_FAILURE(expectKeysHeldIn(dialog));
                key(Qt::Key_2, Qt::ControlModifier);
                // A click on the sidebar waits as the shortcut does.
                test::click(window->root().sidebar()->item(ViewID::Blocklist));
                test::settle(window.get());
                EXPECT_EQ(store->state().view, ViewID::Focus);
                EXPECT_TRUE(dialog->isVisible());
                EXPECT_TRUE(dialog->isHolding());
                auto* fields = dialog->findChild<UnlockChallengeFields*>();
                ASSERT_NE(fields, nullptr);
                EXPECT_EQ(fields->password(), QStringLiteral("ri"));
            }
        }
    }
}

// A refused unlock is told alike on the focus screen and on the wall, at the smallest size: each refusal once,
// the focus back in the field with the typed text selected, so typing replaces it; four refusals later the
// cooldown is told, and shows in view beside the field. Each screen in a home of its own, as the failed
// attempts are kept.
class UnlockRefusalTest : public UnlockKeysTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnlockRefusalTest, IsToldAndSelectsTheTextInViewBesideItsField)
{
    const bool onWall = GetParam();
    ASSERT_NO_FATAL_FAILURE(open({UnlockMechanism::Password}));
    ASSERT_NO_FATAL_FAILURE(startSession());
    if (onWall) {
        ASSERT_NO_FATAL_FAILURE(openWall());
    }
    ASSERT_TRUE(tabTo(QString::fromUtf8(onWall ? "支付罚金解除" : "输入密码终止"), Qt::Key_Space));
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(nameOf(field), QStringLiteral("解锁密码"));
    test::Announcements announcements;
    const auto refused = [&](const QString& typed) {
        QTest::keyClicks(QApplication::focusWidget(), typed);
        key(Qt::Key_Return);
        store->waitForPasswordWork();
        return test::waitUntil([&] {
            test::settle(window.get());
            return store->unlock() && store->unlock()->error.has_value() && QApplication::focusWidget() == field &&
                   field->hasSelectedText();
        });
    };
    ASSERT_TRUE(refused(QStringLiteral("wrong")));
    EXPECT_EQ(announcements.heard(), QStringList{QStringLiteral("解锁密码错误")});
    EXPECT_EQ(field->selectedText(), QStringLiteral("wrong"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(refused(QStringLiteral("xy")));
    EXPECT_EQ(field->text(), QStringLiteral("xy")) << "the typing went beside the refused text";
    EXPECT_EQ(store->unlock()->error, std::optional<QString>(QStringLiteral("尝试过于频繁 · 请 30 秒后再试")));
    const QStringList heard = announcements.heard();
    ASSERT_EQ(heard.size(), 4) << heard.join(u',').toStdString();
    EXPECT_EQ(heard.last(), QStringLiteral("尝试过于频繁 · 请 30 秒后再试"));
    UnlockChallengeFields* fields = nullptr;
    for (QWidget* w = field; w && !fields; w = w->parentWidget())
        fields = qobject_cast<UnlockChallengeFields*>(w);
    ASSERT_NE(fields, nullptr);
    EXPECT_TRUE(inView(fields->findChild<QWidget*>(QStringLiteral("unlockStatus"))));
    EXPECT_TRUE(inView(field));
}

INSTANTIATE_TEST_SUITE_P(FocusScreenAndWall, UnlockRefusalTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OnTheWall" : "OnTheFocusScreen";
                         });

// The wall's unlock at the smallest and the usual size, in both themes: whole in view as it opens, its
// password focused, the phrase a Tab stop, the keys held inside it; a screen reader hears it as a dialog
// named by its title and told what it explains, the amount, the phrase and the wait.
TEST_F(UnlockKeysTest, TheWallsUnlockShowsWholeAndHoldsTheKeys)
{
    for (const QSize size : {smallest, usual}) {
        for (const AppTheme theme : {AppTheme::Light, AppTheme::Dark}) {
            SCOPED_TRACE(sizeText(size).toStdString());
            ASSERT_NO_FATAL_FAILURE(
                open({UnlockMechanism::Password, UnlockMechanism::Text, UnlockMechanism::Delay}, size, theme));
            ASSERT_NO_FATAL_FAILURE(startSession());
            ASSERT_NO_FATAL_FAILURE(openWall());
            ASSERT_TRUE(tabTo(QStringLiteral("支付罚金解除"), Qt::Key_Space));
            auto* unlock = onWall<KeyboardLayer>("wallUnlock");
            ASSERT_NE(unlock, nullptr);
            EXPECT_TRUE(unlock->isHolding());
            EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("解锁密码"));
            EXPECT_EQ(
                QAccessible::queryAccessibleInterface(QApplication::focusWidget())->text(QAccessible::Description),
                QStringLiteral("输入解锁密码并选择支付方式，支付成功后解除严格模式锁定。罚金 ¥10"));
            EXPECT_TRUE(inView(unlock)) << "the unlock is not whole in view";
            grab(QStringLiteral("wall-unlock-%1-%2")
                     .arg(sizeText(size), theme == AppTheme::Light ? QStringLiteral("light") : QStringLiteral("dark")));

            QAccessibleInterface* told = QAccessible::queryAccessibleInterface(unlock);
            EXPECT_EQ(told->role(), QAccessible::Dialog);
            EXPECT_EQ(told->text(QAccessible::Name), QStringLiteral("支付罚金 · 解除严格模式"));
            const QString phrase = store->unlock()->challenge.phrase;
            EXPECT_EQ(told->text(QAccessible::Description),
                      QStringLiteral("输入解锁密码并选择支付方式，支付成功后解除严格模式锁定。罚金 ¥10。") + phrase +
                          QStringLiteral("。还需：输入解锁密码 · 抄写解锁短语 · 等待 30 秒"));

            key(Qt::Key_Tab);
            EXPECT_EQ(nameOf(QApplication::focusWidget()), phrase) << "the phrase is no Tab stop";
            ASSERT_NO_FATAL_FAILURE(expectKeysHeldIn(unlock));
        }
    }
}

// A wait alone has nothing to type: the wall's unlock gives the focus to the wait line, which Return tells again
// and whose end is told once. The payment then keeps the focus on its line while it is settled and on its
// success until the wall closes, and the focus lands back on the screen.
TEST_F(UnlockKeysTest, OnTheWallTheFocusIsNeverOnNothing)
{
    ASSERT_NO_FATAL_FAILURE(open({UnlockMechanism::Delay}));
    ASSERT_NO_FATAL_FAILURE(startSession());
    ASSERT_NO_FATAL_FAILURE(openWall());
    ASSERT_TRUE(tabTo(QStringLiteral("支付罚金解除"), Qt::Key_Space));
    auto* fields = onWall<UnlockChallengeFields>("wallChallenge");
    ASSERT_NE(fields, nullptr);
    QWidget* waitLine = fields->waitLine();
    ASSERT_EQ(QApplication::focusWidget(), waitLine);
    EXPECT_EQ(nameOf(waitLine), QStringLiteral("还需等待 30 秒"));
    EXPECT_TRUE(inView(waitLine));

    test::Announcements announcements;
    advance(10s);
    test::settle(window.get());
    EXPECT_EQ(nameOf(waitLine), QStringLiteral("还需等待 30 秒")) << "renamed every second";
    key(Qt::Key_Return);
    EXPECT_EQ(nameOf(waitLine), QStringLiteral("还需等待 20 秒"));
    for (int i = 0; i < 25; ++i)
        advance(1s);
    test::settle(window.get());
    EXPECT_EQ(QApplication::focusWidget(), waitLine);
    EXPECT_EQ(nameOf(waitLine), QStringLiteral("等待已结束"));
    // A screen reader ignores a line's new name: both are announced.
    EXPECT_EQ(announcements.heard(), (QStringList{QStringLiteral("还需等待 20 秒"), QStringLiteral("等待已结束")}));

    ASSERT_TRUE(tabTo(QStringLiteral("确认支付 ¥10"), Qt::Key_Space));
    ASSERT_TRUE(test::waitUntil([&] { return onWall("payProcessing") && onWall("payProcessing")->isVisible(); }));
    test::settle(window.get());
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("支付处理中…"));
    advance(1100ms);
    test::settle(window.get());
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("支付成功"));
    advance(900ms);
    test::settle(window.get());
    EXPECT_FALSE(store->wall().has_value());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "the focus went to nothing";
    EXPECT_TRUE(focusView()->isAncestorOf(focused)) << nameOf(focused).toStdString();
}

// A wait alone, in each unlock: the focus on the wait line, which is labelled by what the unlock explains and
// the amount it asks, so that a screen reader says them before the wait (it reads no description of a line of
// text); the status line, which says the wait again, is left out for a screen reader, and the dialog is
// described by nothing its wait line tells. Return tells the wait as it stands, and its end is told once.
TEST_F(UnlockKeysTest, AWaitAloneIsToldOnceOnOpeningOnReturnAndAtItsEnd)
{
    struct Case {
        const char* opener;
        const char* layer;
        bool onWall;
        const char* intro;
    };
    const Case cases[] = {
        {"输入密码终止", "passwordDialog", false, "完成解锁要求后，立即终止本次严格模式会话。"},
        {"支付罚金 ¥10", "unlockDialog", false, "完成解锁要求并支付成功后，解除严格模式锁定。罚金 ¥10"},
        {"支付罚金解除", "wallUnlock", true, "输入解锁密码并选择支付方式，支付成功后解除严格模式锁定。罚金 ¥10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        ASSERT_NO_FATAL_FAILURE(open({UnlockMechanism::Delay}));
        ASSERT_NO_FATAL_FAILURE(startSession());
        if (c.onWall) {
            ASSERT_NO_FATAL_FAILURE(openWall());
        }
        ASSERT_TRUE(tabTo(QString::fromUtf8(c.opener), Qt::Key_Space));
        auto* layer = window->findChild<KeyboardLayer*>(QString::fromLatin1(c.layer));
        ASSERT_NE(layer, nullptr);
        QWidget* waitLine = QApplication::focusWidget();
        ASSERT_NE(waitLine, nullptr);
        EXPECT_EQ(waitLine->objectName(), QStringLiteral("unlockDelay"));
        QAccessibleInterface* line = QAccessible::queryAccessibleInterface(waitLine);
        EXPECT_EQ(line->text(QAccessible::Name), QStringLiteral("还需等待 30 秒"));
        const auto labels = line->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.first().first->text(QAccessible::Name), QString::fromUtf8(c.intro));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(layer)->text(QAccessible::Description), QString());
        auto* status = layer->findChild<QWidget*>(QStringLiteral("unlockStatus"));
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->isVisible());
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(status)->state().invisible) << "the wait is told twice";
        grab(QStringLiteral("wait-alone-%1").arg(QString::fromLatin1(c.layer)));

        test::Announcements announcements;
        advance(10s);
        test::settle(window.get());
        key(Qt::Key_Return);
        EXPECT_EQ(announcements.heard(), QStringList{QStringLiteral("还需等待 20 秒")});
        for (int i = 0; i < 25; ++i)
            advance(1s);
        test::settle(window.get());
        EXPECT_EQ(QApplication::focusWidget(), waitLine);
        EXPECT_EQ(announcements.heard(), (QStringList{QStringLiteral("还需等待 20 秒"), QStringLiteral("等待已结束")}));
    }
}

// A payment on the wall that fails (the focus screen's: FocusUnlockTest): the focus goes to 重试, and what
// failed and what to do are told once, not again as the wall follows the store.
TEST_F(UnlockKeysTest, AFailedPaymentOnTheWallIsToldOnceWithTheFocusOnRetry)
{
    ASSERT_NO_FATAL_FAILURE(open({UnlockMechanism::Password}, smallest, AppTheme::Light, true, [] { return 0.1; }));
    ASSERT_NO_FATAL_FAILURE(startSession());
    ASSERT_NO_FATAL_FAILURE(openWall());
    ASSERT_TRUE(tabTo(QStringLiteral("支付罚金解除"), Qt::Key_Space));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("right"));
    test::Announcements announcements;
    key(Qt::Key_Return);
    store->waitForPasswordWork();
    ASSERT_TRUE(test::waitUntil([&] {
        test::settle(window.get());
        return nameOf(QApplication::focusWidget()) == QStringLiteral("支付处理中…");
    }));
    advance(1100ms);
    test::settle(window.get());
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("重试"));
    EXPECT_TRUE(inView(QApplication::focusWidget()));
    grab(QStringLiteral("wall-payment-failed"));
    for (int i = 0; i < 3; ++i)
        advance(1s);
    test::settle(window.get());
    EXPECT_EQ(announcements.heard().count(QStringLiteral("支付失败。支付未完成，请重试或更换支付方式。")), 1)
        << announcements.heard().join(u',').toStdString();
}

// Return in the wall's password field confirms as on the focus screen, but not while time is left: then it
// tells the wait, and the wait's end is told once, as an announcement while the focus is in the field.
TEST_F(UnlockKeysTest, ReturnInTheWallsFieldConfirmsOnceTheWaitIsOver)
{
    ASSERT_NO_FATAL_FAILURE(open({UnlockMechanism::Password, UnlockMechanism::Delay}));
    ASSERT_NO_FATAL_FAILURE(startSession());
    ASSERT_NO_FATAL_FAILURE(openWall());
    ASSERT_TRUE(tabTo(QStringLiteral("支付罚金解除"), Qt::Key_Space));
    auto* fields = onWall<UnlockChallengeFields>("wallChallenge");
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), fields->passwordInput());
    QTest::keyClicks(fields->passwordInput(), QStringLiteral("right"));
    test::Announcements announcements;
    key(Qt::Key_Return);
    EXPECT_EQ(announcements.heard(), QStringList{QStringLiteral("还需等待 30 秒")});
    EXPECT_FALSE(store->unlock()->challenge.passwordSatisfied);
    for (int i = 0; i < 32; ++i)
        advance(1s);
    test::settle(window.get());
    EXPECT_EQ(announcements.heard(), (QStringList{QStringLiteral("还需等待 30 秒"), QStringLiteral("等待已结束")}));

    key(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return onWall("payProcessing") && onWall("payProcessing")->isVisible(); }));
    test::settle(window.get());
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("支付处理中…"));
}

// A strict session that is not forced leaves nothing to press: started from the keyboard, the focus stays on
// the screen, on the banner that says why, and the start is told.
TEST_F(UnlockKeysTest, AStrictSessionThatNothingStopsKeepsTheFocusOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(open({UnlockMechanism::Password}, smallest, AppTheme::Light, false));
    test::Announcements announcements;
    ASSERT_NO_FATAL_FAILURE(startSession());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("lockNotice"));
    EXPECT_EQ(nameOf(focused), QStringLiteral("严格模式 · 会话无法暂停或终止 · 需等到时间结束"));
    EXPECT_TRUE(inView(focused));
    EXPECT_TRUE(announcements.heard().contains(QStringLiteral("专注开始")));
}
