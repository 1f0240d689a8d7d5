/*
 * Follows HelperPanel through reading, installing and removing the helper, with a control that
 * holds each callback until the test answers it. That gap lets a test look at busy() after a
 * request has started and before its result arrives. Outcomes are checked through the panel's
 * status and the toast in the store, including whether the panel goes on to read the status again
 * by itself.
 */
#include "fakes.h"
#include "store/store_fixture.h"
#include "ui/settings/helper_panel.h"

using namespace tolvane;

namespace {

class HelperPanelTest : public test::StoreTest {
protected:
    // Shared with the panel, so the test can answer requests that the panel has made.
    std::shared_ptr<test::FakeHelperControl> control = std::make_shared<test::FakeHelperControl>();
};

TEST_F(HelperPanelTest, StatusIsReadWhileBusy)
{
    auto store = makeStore();
    HelperPanel panel(*store, control);
    EXPECT_FALSE(panel.status().has_value());
    int changes = 0;
    QObject::connect(&panel, &HelperPanel::changed, [&] { ++changes; });
    panel.refresh();
    EXPECT_TRUE(panel.busy());
    control->answerStatus(test::helperStatus(true, false, false));
    EXPECT_FALSE(panel.busy());
    EXPECT_EQ(panel.status(), test::helperStatus(true, false, false));
    // One signal when the read starts and one when its answer arrives.
    EXPECT_EQ(changes, 2);
}

TEST_F(HelperPanelTest, InstallOutcomes)
{
    struct Case {
        const char* name;
        HelperControl::Result result;
        QString toast;
        // A successful install brings a status with it, which the panel takes over directly. An
        // error brings none, so the panel has to ask for it.
        bool readsStatusAgain;
    };
    const std::vector<Case> cases{
        {"sound", test::helperStatus(true, true, false), "已安装特权助手 · 之后的专注不再询问密码", false},
        {"not running", test::helperStatus(true, false, false), "特权助手已安装，但服务未运行，专注仍会询问密码",
         false},
        {"stale", test::helperStatus(true, true, true), "特权助手已安装，但与当前构建不一致，请修复", false},
        {"cancelled", HelperInstallError::installFailed(QStringLiteral("授权被取消")), "安装失败：授权被取消", true},
        {"not bundled", HelperInstallError::notBundled(), "当前构建未包含特权助手，请先运行 scripts/install。", true},
    };
    for (const Case& c : cases) {
        auto store = makeStore();
        HelperPanel panel(*store, control);
        panel.install();
        EXPECT_TRUE(panel.busy()) << c.name;
        panel.install(); // a second press while it runs does nothing
        ASSERT_EQ(control->installs.size(), 1u) << c.name;
        control->answerInstall(c.result);
        EXPECT_EQ(store->toast(), std::optional<QString>(c.toast)) << c.name;
        EXPECT_EQ(control->statuses.size(), c.readsStatusAgain ? 1u : 0u) << c.name;
        // After an error the panel stays busy, because the status read that follows is still
        // unanswered.
        EXPECT_EQ(panel.busy(), c.readsStatusAgain) << c.name;
        if (const auto* status = std::get_if<HelperStatus>(&c.result)) {
            EXPECT_EQ(panel.status(), *status) << c.name;
        }
        // The control outlives the store and panel of each case. The error cases leave a status
        // callback unanswered, and it would be counted in the next case.
        control->statuses.clear();
    }
}

TEST_F(HelperPanelTest, RemovalReadsTheStatusAgain)
{
    auto store = makeStore();
    HelperPanel panel(*store, control);
    panel.uninstall();
    control->answerUninstall(test::helperStatus(false, false, false));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("已移除特权助手 · 专注将重新询问密码")));
    // Unlike a successful install, a successful removal is followed by another status read.
    ASSERT_EQ(control->statuses.size(), 1u);
    control->answerStatus(test::helperStatus(false, false, false));
    EXPECT_EQ(panel.status(), test::helperStatus(false, false, false));
    EXPECT_FALSE(panel.busy());

    panel.uninstall();
    control->answerUninstall(HelperInstallError::uninstallFailed(QStringLiteral("授权被取消")));
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("移除失败：授权被取消")));
    // The earlier callback was taken off by answerStatus, so this one was queued by the failed
    // removal.
    EXPECT_EQ(control->statuses.size(), 1u);
}

// A removal that ran without an error is judged by the status it returned, as an installation is.
TEST_F(HelperPanelTest, ARemovalThatLeftTheHelperInPlaceSaysSo)
{
    // The installed flag decides first: while it is set the removal counts as not done, whatever
    // the other two flags say. With it clear, a running service gives the third message, and just
    // the last row counts as removed.
    const std::pair<HelperStatus, QString> cases[] = {
        {test::helperStatus(true, true, false), QStringLiteral("特权助手未移除：移除后仍找到它的文件")},
        {test::helperStatus(true, false, true), QStringLiteral("特权助手未移除：移除后仍找到它的文件")},
        {test::helperStatus(false, true, false), QStringLiteral("特权助手的文件已移除，但服务仍在运行")},
        {test::helperStatus(false, false, false), QStringLiteral("已移除特权助手 · 专注将重新询问密码")},
    };
    for (const auto& [status, toast] : cases) {
        auto store = makeStore();
        HelperPanel panel(*store, control);
        panel.uninstall();
        control->answerUninstall(status);
        EXPECT_EQ(store->toast(), std::optional<QString>(toast)) << toast.toStdString();
        ASSERT_EQ(control->statuses.size(), 1u); // and the row is read again
        // Takes the callback off the shared control, so the next case can again expect exactly
        // one.
        control->answerStatus(status);
    }
}

TEST_F(HelperPanelTest, WithoutAnInstaller)
{
    auto store = makeStore();
    HelperPanel panel(*store, nullptr);
    panel.refresh();
    EXPECT_FALSE(panel.status().has_value());
    EXPECT_FALSE(panel.busy());
    // Called before install because it leaves no toast; in the other order the check for no
    // message would see the one from install.
    panel.uninstall();
    EXPECT_FALSE(store->toast().has_value());
    panel.install();
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("当前构建未包含特权助手。")));
}

} // namespace
