#include "ui/shell/main_window.h"

#include "store/state_store.h"
#include "support/qt_printers.h"
#include "support/screen_fixture.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/modal_host.h"
#include "ui/unlock/unlock_challenge_fields.h"
#include "ui/wall/wall_button.h"
#include "ui_support/widget_probe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace tolvane;
using namespace std::chrono_literals;

namespace {

const QString paidToast = QStringLiteral("支付成功 · 已解除严格模式");

// The block wall as the window shows and deletes it, over a real store with an unlock password; time and the
// simulated payment's draw move only when the test says so.
class WindowWallTest : public test::ScreenTest {
public:
    void open(bool forced)
    {
        window.reset();
        AppState state;
        state.settings.forcedFocus = forced;
        makeStore(state);
        setPassword(QStringLiteral("right"));
        store->startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Regret);
        RootView::Options options;
        options.timers = &timers;
        options.draw = [this] { return nextDraw; };
        window = std::make_unique<MainWindow>(*store, options);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        store->openWall(QStringLiteral("Game"), BlockKind::App);
        test::settle(window.get());
        ASSERT_NE(root().wallContent(), nullptr);
    }

    RootView& root() const { return window->root(); }

    template <class T = QWidget>
    T* onWall(const char* name) const
    {
        T* found = root().wallContent() ? root().wallContent()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Opens the penalty unlock, types the right password and confirms: returns once "支付处理中…" shows.
    void confirmPayment()
    {
        onWall<WallButton>("penaltyButton")->click();
        test::settle(window.get());
        QTest::keyClicks(onWall<UnlockChallengeFields>("wallChallenge")->passwordInput(), QStringLiteral("right"));
        onWall<WallButton>("confirmPayButton")->click();
        ASSERT_TRUE(test::waitUntil([&] { return onWall("payProcessing")->isVisible(); }));
    }

    void wait(std::chrono::milliseconds by) { advance(by); }

    double nextDraw = 1.0;
    std::unique_ptr<MainWindow> window;
};

} // namespace

// The window deletes a hidden wall once it has faded out, but a payment confirmed on it still settles:
// released on success, and an attempt nobody can retry dropped on failure, unless the focus screen took it
// over meanwhile.
TEST_F(WindowWallTest, APaymentSettlesAfterEscapeHidTheWall)
{
    struct Case {
        const char* name;
        double draw;
        bool focusScreenTakesOver;
        bool released;
        bool attemptKept;
    };
    const Case cases[] = {
        {"paid", 0.31, false, true, false},
        {"paid while the focus screen holds the attempt", 0.31, true, true, false},
        {"failed", 0.3, false, false, false},
        {"failed while the focus screen holds the attempt", 0.3, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(open(true));
        nextDraw = c.draw;
        ASSERT_NO_FATAL_FAILURE(confirmPayment());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        test::settle(window.get());
        ASSERT_FALSE(store->wall().has_value());
        ASSERT_EQ(root().wallContent(), nullptr); // gone, with everything it owned
        ASSERT_TRUE(store->unlock().has_value()); // kept while the payment is processing
        if (c.focusScreenTakesOver) {
            auto* penalty = root().currentPage()->findChild<QAbstractButton*>(QStringLiteral("penaltyButton"));
            ASSERT_NE(penalty, nullptr);
            test::click(penalty);
            test::settle(window.get());
            auto* panel = root().currentPage()->findChild<QWidget*>(QStringLiteral("unlockDialog"));
            ASSERT_TRUE(panel && panel->isVisible());
        }

        advance(1099ms);
        EXPECT_TRUE(store->state().focusSession.forced);
        advance(1ms);
        EXPECT_EQ(!store->state().focusSession.forced, c.released);
        EXPECT_EQ(store->toast() == std::optional<QString>(paidToast), c.released);
        EXPECT_TRUE(store->state().focusSession.isActive()); // released, never ended
        ASSERT_EQ(store->unlock().has_value(), c.attemptKept);
        if (c.attemptKept) {
            EXPECT_TRUE(store->unlock()->challenge.passwordSatisfied);
        }

        // A wall shown afterwards is not the one the payment was confirmed on: nothing closes it.
        store->openWall(QStringLiteral("Other"), BlockKind::App);
        advance(2s);
        EXPECT_TRUE(store->wall().has_value());
    }
}

// In a window hidden to the tray the wall's fade ends at once, inside the call that closed the wall, which
// may be the wall's own code: its content goes after that call, and a wall opened again is built afresh.
TEST_F(WindowWallTest, AWallClosedFromItsOwnCodeInAHiddenWindowGoesAfterwards)
{
    struct Case {
        const char* name;
        bool forced;
        std::function<void(WindowWallTest&)> prepare;
        std::function<void(WindowWallTest&)> close;
    };
    const auto press = [](const char* button) {
        return [button](WindowWallTest& t) { t.onWall<WallButton>(button)->click(); };
    };
    const Case cases[] = {
        {"the temporary release", false,
         [](WindowWallTest& t) {
             t.onWall<WallButton>("releaseButton")->click();
             test::settle(t.window.get());
         },
         press("confirmReleaseButton")},
        {"going back", false, {}, press("backButton")},
        {"the close after a paid penalty", true,
         [](WindowWallTest& t) {
             ASSERT_NO_FATAL_FAILURE(t.confirmPayment());
             t.wait(1100ms);
             ASSERT_TRUE(t.onWall("paySuccess")->isVisible());
         },
         [](WindowWallTest& t) { t.wait(900ms); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(open(c.forced));
        if (c.prepare) {
            ASSERT_NO_FATAL_FAILURE(c.prepare(*this));
        }
        const QPointer<QWidget> content = root().wallContent();
        window->hide();
        ASSERT_NO_FATAL_FAILURE(c.close(*this));
        EXPECT_FALSE(store->wall().has_value());
        EXPECT_TRUE(content);
        EXPECT_EQ(root().wallContent(), nullptr);

        store->openWall(QStringLiteral("Other"), BlockKind::App);
        ASSERT_NE(root().wallContent(), nullptr);
        EXPECT_NE(root().wallContent(), content.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(content);
        ASSERT_NE(root().wallContent(), nullptr);
        EXPECT_EQ(root().wallLayer()->findChildren<WallButton*>(QStringLiteral("backButton")).size(), 1);
        store->closeWall();
    }
}
