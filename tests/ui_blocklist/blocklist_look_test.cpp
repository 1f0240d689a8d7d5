// Renders the screen, its drawers and its dialogs in both themes and checks what the drawers and dialogs
// must show; with TOLVANE_TEST_GRABS set the images are kept for looking at them.
#include "blocklist_window.h"
#include "ui/blocklist/lock_banner.h"
#include "ui_support/look_checks.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace tolvane;

namespace {

struct Look {
    const char* name;
    std::function<void(test::BlocklistWindowTest&)> setUp;
};

// Every test here runs once for each theme, read through GetParam(). A test has to hand that value
// to open() itself, since open() falls back to the dark theme.
class BlocklistLook : public test::BlocklistWindowTest, public ::testing::WithParamInterface<AppTheme> {
protected:
    // Grabs the whole window once it has settled. The theme suffix keeps the two runs apart:
    // "rules" becomes "rules-dark" and "rules-light". A failed ASSERT leaves only this helper, so
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void render(const QString& name)
    {
        const QImage image = test::grabSettled(root.get());
        test::keepGrab(image,
                       name + (GetParam() == AppTheme::Light ? QStringLiteral("-light") : QStringLiteral("-dark")));
        ASSERT_FALSE(image.isNull());
    }

    // Renders the drawer or dialog on top and checks what it must show: nothing cut, the texts, and its
    // surface colour in the padding along its right edge.
    void renderModal(const QString& name, const QStringList& texts)
    {
        ASSERT_NO_FATAL_FAILURE(render(name));
        const QImage image = test::grabSettled(root.get());
        // Clipped widgets and missing texts are non-fatal failures, so one run reports them all.
        for (const QString& clipped : test::clippedWidgets(root.get()))
            ADD_FAILURE() << name.toStdString() << ": " << clipped.toStdString();
        for (const QString& text : texts)
            EXPECT_TRUE(test::showsText(root.get(), text)) << name.toStdString() << ": " << text.toStdString();
        QWidget* shown = host->currentContent();
        ASSERT_NE(shown, nullptr) << name.toStdString();
        // The probe sits 6 pixels in from the right edge at half height: content of 400 by 600 is
        // read at (394, 300). A layer that puts a control there would fail the colour check.
        const QColor seen = test::colorIn(image, root.get(), shown, QPoint(shown->width() - 6, shown->height() / 2));
        EXPECT_LE(test::colorDistance(seen, Palette::of(GetParam()).surface), 3)
            << name.toStdString() << ": " << test::hexName(seen).toStdString();
    }
};

} // namespace

TEST_P(BlocklistLook, TheScreenInEachState)
{
    const Palette& palette = Palette::of(GetParam());
    open(withRules(), GetParam());
    ASSERT_NO_FATAL_FAILURE(render(QStringLiteral("rules")));

    // The banner's wash is the warn colour over the background.
    startSession();
    // With only the session running this is the banner that shows; once the password lock is added
    // it gives way to the other one, so the colour has to be read before lockWithPassword().
    auto* banner = find<LockBanner>(QStringLiteral("lockBanner"));
    const QImage image = test::grabSettled(banner);
    EXPECT_LE(test::colorDistance(test::pixel(image, QPoint(6, image.height() / 2 - 6)),
                                  palette.washOverBackground(palette.warn)),
              2);
    ASSERT_NO_FATAL_FAILURE(render(QStringLiteral("session")));
    lockWithPassword();
    ASSERT_NO_FATAL_FAILURE(render(QStringLiteral("session-locked")));
    // Ending the session leaves the password lock in place. The three pictures thus show the
    // session alone, both together and the lock alone.
    store->endSession(false);
    ASSERT_NO_FATAL_FAILURE(render(QStringLiteral("locked")));

    open(AppState(), GetParam());
    ASSERT_NO_FATAL_FAILURE(render(QStringLiteral("empty")));
    open(withRules(), GetParam());
    // "o" occurs in weibo.com and *.douyin.com but not in 短视频, so the picture shows a list that is
    // filtered but not empty.
    find<QLineEdit>(QStringLiteral("searchField"))->setText(QStringLiteral("o"));
    ASSERT_NO_FATAL_FAILURE(render(QStringLiteral("searching")));
}

// Like every other field, the search field turns its border to the accent while it has the focus.
TEST_P(BlocklistLook, TheSearchFieldShowsItsFocus)
{
    const Palette& palette = Palette::of(GetParam());
    open(withRules(), GetParam());
    // Keyboard focus only takes effect in the active window, so the window must be active before
    // setFocus() can change the border.
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    auto* search = find<QLineEdit>(QStringLiteral("searchField"));
    ASSERT_NE(search, nullptr);
    QWidget* box = search->parentWidget();
    // The border belongs to the box around the line edit, and is read in the middle of its top
    // edge. Each call grabs again, so the same lambda sees the state after every change of focus.
    const auto border = [&] { return test::pixel(test::grabSettled(box), QPoint(box->width() / 2, 0)); };
    EXPECT_LE(test::colorDistance(border(), palette.border), 2) << test::hexName(border()).toStdString();
    search->setFocus(Qt::TabFocusReason);
    EXPECT_LE(test::colorDistance(border(), palette.accent), 2) << test::hexName(border()).toStdString();
    ASSERT_NO_FATAL_FAILURE(render(QStringLiteral("search-focused")));
    find(QStringLiteral("addButton"))->setFocus(Qt::TabFocusReason);
    EXPECT_LE(test::colorDistance(border(), palette.border), 2) << test::hexName(border()).toStdString();
}

TEST_P(BlocklistLook, DrawersAndDialogs)
{
    // One window serves all the layers. Each is dismissed and settled before the next is opened,
    // so that currentContent() is the one being checked.
    open(withRules(), GetParam());
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("addButton")));
    type(find<QLineEdit>(QStringLiteral("patternFieldEdit")), QStringLiteral("https://www.zhihu.com/hot"));
    ASSERT_NO_FATAL_FAILURE(renderModal(
        QStringLiteral("add-website"),
        {QStringLiteral("添加黑名单规则"), QStringLiteral("例外（放行子域名，可选）"), QStringLiteral("添加规则")}));
    // The exception is typed before the session starts, while exceptions may still be entered. The
    // session then begins under the open drawer, which has to show the notice without being
    // reopened.
    type(find<QLineEdit>(QStringLiteral("exceptionsFieldEdit")), QStringLiteral("daily.zhihu.com"));
    startSession();
    ASSERT_NO_FATAL_FAILURE(renderModal(QStringLiteral("add-website-session"),
                                        {QStringLiteral("专注进行中 · 例外已锁定，新规则将不带例外添加。")}));
    store->endSession(false);
    host->dismissCurrent();
    test::settle(root.get());

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("addButton")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ruleType")));
    // Picks the last descendant widget of the type control, which has to be the choice for
    // applications: the two fields filled in next belong to it.
    test::click(find(QStringLiteral("ruleType"))->findChildren<QWidget*>().last());
    QLineEdit* process = find<QLineEdit>(QStringLiteral("processNameFieldEdit"));
    process->setFocus();
    type(find<QLineEdit>(QStringLiteral("appNameFieldEdit")), QStringLiteral("微信"));
    type(process, QStringLiteral("e"));
    ASSERT_NO_FATAL_FAILURE(
        renderModal(QStringLiteral("add-app"), {QStringLiteral("应用名称"), QStringLiteral("进程名")}));
    host->dismissCurrent();
    test::settle(root.get());

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("quickAddButton")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("categoryCheckbox")));
    ASSERT_NO_FATAL_FAILURE(
        renderModal(QStringLiteral("quick-add"), {QStringLiteral("一键添加热门网站"), QStringLiteral("社交网络")}));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("openCategory")));
    ASSERT_NO_FATAL_FAILURE(renderModal(QStringLiteral("quick-add-group"), {QStringLiteral("全选")}));
    host->dismissCurrent();
    test::settle(root.get());

    // Looked up inside the row of w1, because every row has a button of this name. That rule has
    // three exceptions, among them the a.weibo.com expected below.
    test::click(find(QStringLiteral("rule-w1"))->findChild<QWidget*>(QStringLiteral("exceptionsButton")));
    ASSERT_NO_FATAL_FAILURE(
        renderModal(QStringLiteral("exceptions"), {QStringLiteral("这些子域名不会被拦截，即使主域名在黑名单中。"),
                                                   QStringLiteral("a.weibo.com"), QStringLiteral("完成")}));
    startSession();
    ASSERT_NO_FATAL_FAILURE(renderModal(QStringLiteral("exceptions-session"),
                                        {QStringLiteral("专注进行中 · 例外已锁定，不可添加或移除。")}));
    store->endSession(false);
    host->dismissCurrent();
    test::settle(root.get());

    // The lock comes last because it disables the add buttons that the earlier steps press.
    lockWithPassword();
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("unlockEditButton")));
    ASSERT_NO_FATAL_FAILURE(renderModal(
        QStringLiteral("unlock"), {QStringLiteral("解锁黑名单"), QStringLiteral("解锁"), QStringLiteral("取消")}));
}

// The generator's name becomes the end of the test's name, as in
// Themes/BlocklistLook.DrawersAndDialogs/Dark. GoogleTest needs these names to be unique and free
// of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(Themes, BlocklistLook, ::testing::Values(AppTheme::Dark, AppTheme::Light),
                         [](const ::testing::TestParamInfo<AppTheme>& info) {
                             return std::string(info.param == AppTheme::Light ? "Light" : "Dark");
                         });
