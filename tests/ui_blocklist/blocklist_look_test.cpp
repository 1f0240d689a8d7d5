// Renders the screen, its drawers and its dialogs in both themes; with TOLVANE_TEST_GRABS set the images
// are kept for looking at them.
#include "blocklist_window.h"
#include "ui/blocklist/lock_banner.h"

#include <QLineEdit>

using namespace tolvane;

namespace {

struct Look {
    const char* name;
    std::function<void(test::BlocklistWindowTest&)> setUp;
};

class BlocklistLook : public test::BlocklistWindowTest, public ::testing::WithParamInterface<AppTheme> {
protected:
    void render(const QString& name)
    {
        const QImage image = test::grabSettled(root.get());
        test::keepGrab(image,
                       name + (GetParam() == AppTheme::Light ? QStringLiteral("-light") : QStringLiteral("-dark")));
        ASSERT_FALSE(image.isNull());
    }
};

} // namespace

TEST_P(BlocklistLook, TheScreenInEachState)
{
    const Palette& palette = Palette::of(GetParam());
    open(withRules(), GetParam());
    render(QStringLiteral("rules"));

    // The banner's wash is the warn colour over the background.
    startSession();
    auto* banner = find<LockBanner>(QStringLiteral("lockBanner"));
    const QImage image = test::grabSettled(banner);
    EXPECT_LE(test::colorDistance(test::pixel(image, QPoint(6, image.height() / 2 - 6)),
                                  palette.washOverBackground(palette.warn)),
              2);
    render(QStringLiteral("session"));
    lockWithPassword();
    render(QStringLiteral("session-locked"));
    store->endSession(false);
    render(QStringLiteral("locked"));

    open(AppState(), GetParam());
    render(QStringLiteral("empty"));
    open(withRules(), GetParam());
    find<QLineEdit>(QStringLiteral("searchField"))->setText(QStringLiteral("o"));
    render(QStringLiteral("searching"));
}

TEST_P(BlocklistLook, DrawersAndDialogs)
{
    open(withRules(), GetParam());
    press(QStringLiteral("addButton"));
    type(find<QLineEdit>(QStringLiteral("patternFieldEdit")), QStringLiteral("https://www.zhihu.com/hot"));
    render(QStringLiteral("add-website"));
    host->dismissCurrent();
    test::settle(root.get());

    press(QStringLiteral("addButton"));
    press(QStringLiteral("ruleType"));
    test::click(find(QStringLiteral("ruleType"))->findChildren<QWidget*>().last());
    QLineEdit* process = find<QLineEdit>(QStringLiteral("processNameFieldEdit"));
    process->setFocus();
    type(find<QLineEdit>(QStringLiteral("appNameFieldEdit")), QStringLiteral("微信"));
    type(process, QStringLiteral("e"));
    render(QStringLiteral("add-app"));
    host->dismissCurrent();
    test::settle(root.get());

    press(QStringLiteral("quickAddButton"));
    press(QStringLiteral("categoryCheckbox"));
    render(QStringLiteral("quick-add"));
    press(QStringLiteral("openCategory"));
    render(QStringLiteral("quick-add-group"));
    host->dismissCurrent();
    test::settle(root.get());

    test::click(find(QStringLiteral("rule-w1"))->findChild<QWidget*>(QStringLiteral("exceptionsButton")));
    render(QStringLiteral("exceptions"));
    host->dismissCurrent();
    test::settle(root.get());

    lockWithPassword();
    press(QStringLiteral("unlockEditButton"));
    render(QStringLiteral("unlock"));
}

INSTANTIATE_TEST_SUITE_P(Themes, BlocklistLook, ::testing::Values(AppTheme::Dark, AppTheme::Light),
                         [](const ::testing::TestParamInfo<AppTheme>& info) {
                             return std::string(info.param == AppTheme::Light ? "Light" : "Dark");
                         });
