// A click that puts one part of a panel in the place of another (a mode's card, a rule type's fields, a
// settings tab) while the focus is in the part that goes: the focus goes to the part that comes, never to
// the window's first control or to the foot of a drawer.
#include "keyboard_window.h"
#include "store/state_store.h"
#include "support/qt_printers.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/segmented_control.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace tolvane;

namespace {

class ReplacedFocusTest : public test::KeyboardWindowTest {
protected:
    void open(ViewID view)
    {
        AppState state;
        state.view = view;
        state.focusSchedules = {{QStringLiteral("s1"),
                                 {1, 2, 3},
                                 9 * 60,
                                 11 * 60,
                                 QStringLiteral("上午"),
                                 ProtectionLevel::None,
                                 true,
                                 std::nullopt}};
        openWindow(std::move(state));
    }

    // Presses Tab until the control named `name` has the focus.
    // Clicks the segment labelled `label` below `within`.
    void clickSegment(QWidget* within, const QString& label)
    {
        for (SegmentButton* segment : within->findChildren<SegmentButton*>()) {
            if (segment->label() == label && segment->isVisible()) {
                test::click(segment);
                test::settle(window.get());
                return;
            }
        }
        ADD_FAILURE() << "no segment " << label.toStdString();
    }

    QString focused() const { return nameOf(QApplication::focusWidget()); }
};

TEST_F(ReplacedFocusTest, AModeClickedOnTheFocusScreenTakesTheFocusIntoItsCard)
{
    open(ViewID::Focus);
    const struct {
        const char* focusOn;
        const char* mode;
        const char* lands;
    } steps[] = {
        {"25 分钟", "单次", "专注分钟"},       // the pomodoro card for the one-off card
        {"编辑 30 分钟", "定时", "编辑 上午"}, // a one-off option for the schedules
        {"编辑 上午", "番茄", "25 分钟"},      // back to a card before it
        {"学习", "定时", "编辑 上午"},         // the focus settings card goes too
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.focusOn);
        ASSERT_TRUE(tabTo(QString::fromUtf8(step.focusOn)));
        clickSegment(window.get(), QString::fromUtf8(step.mode));
        EXPECT_EQ(focused(), QString::fromUtf8(step.lands));
    }
}

TEST_F(ReplacedFocusTest, ARuleTypeClickedInTheAddDrawerTakesTheFocusToItsFirstField)
{
    open(ViewID::Blocklist);
    ASSERT_TRUE(tabTo(QStringLiteral("添加")));
    key(Qt::Key_Space);
    ASSERT_EQ(focused(), QStringLiteral("网址 / 域名 / 关键字"));
    QWidget* drawer = window->root().modalHost()->currentContent();
    ASSERT_NE(drawer, nullptr);
    clickSegment(drawer, QStringLiteral("应用"));
    EXPECT_EQ(focused(), QStringLiteral("应用名称"));
    clickSegment(drawer, QStringLiteral("网页"));
    EXPECT_EQ(focused(), QStringLiteral("网址 / 域名 / 关键字"));
}

TEST_F(ReplacedFocusTest, ASettingsTabClickedTakesTheFocusIntoTheTab)
{
    open(ViewID::Settings);
    ASSERT_TRUE(tabTo(QStringLiteral("拦截声音")));
    clickSegment(window.get(), QStringLiteral("关于"));
    EXPECT_EQ(focused(), QStringLiteral("检查更新"));
    // A tab without a control: the focus stays in the screen, on the tab chosen.
    clickSegment(window.get(), QStringLiteral("使用说明"));
    EXPECT_EQ(focused(), QStringLiteral("使用说明"));
}

} // namespace
