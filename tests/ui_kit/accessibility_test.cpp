#include "support/qt_printers.h"
#include "ui/kit/checkbox.h"
#include "ui/kit/chip.h"
#include "ui/kit/drawer_chrome.h"
#include "ui/kit/field_box.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_button.h"
#include "ui/kit/toggle_switch.h"
#include "ui_kit/gallery/kit_gallery.h"
#include "ui_support/accessibility_walk.h"
#include "ui_support/stage.h"
#include "ui_support/widget_probe.h"

#include <memory>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace tolvane {
namespace {

QAccessibleInterface* accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

TEST(Accessibility, TheGalleryHasNoUnnamedInteractiveControl)
{
    for (AppTheme theme : {AppTheme::Light, AppTheme::Dark}) {
        std::unique_ptr<QWidget> gallery(test::buildKitGallery(theme));
        gallery->show();
        test::settle(gallery.get());
        const QList<test::AccessibleItem> items = test::accessibleTree(gallery.get());
        int interactive = 0;
        for (const test::AccessibleItem& item : items)
            interactive += test::isInteractiveRole(item.role) ? 1 : 0;
        EXPECT_GT(interactive, 60);
        for (const test::AccessibleItem& item : test::unnamedInteractive(gallery.get()))
            ADD_FAILURE() << test::describe(item).toStdString();
    }
}

TEST(Accessibility, TheModalScenesHaveNoUnnamedInteractiveControl)
{
    for (bool drawer : {true, false}) {
        std::unique_ptr<QWidget> scene(test::buildModalScene(AppTheme::Light, drawer));
        scene->show();
        test::settle(scene.get());
        EXPECT_FALSE(test::accessibleTree(scene.get()).isEmpty());
        for (const test::AccessibleItem& item : test::unnamedInteractive(scene.get()))
            ADD_FAILURE() << test::describe(item).toStdString();
    }
}

TEST(Accessibility, ASwitchIsACheckBoxPressedThroughItsAction)
{
    test::Stage stage;
    auto* toggle = stage.put(new ToggleSwitch(true));
    toggle->setAccessibleName(QStringLiteral("开机启动"));
    QAccessibleInterface* iface = accessible(toggle);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("开机启动"));
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_TRUE(iface->state().checked);
    QSignalSpy asked(toggle, &ToggleSwitch::changeRequested);
    ASSERT_TRUE(test::pressThroughAccessibility(toggle));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked.at(0).at(0).toBool());
    EXPECT_TRUE(toggle->isOn());
    toggle->setOn(false);
    EXPECT_FALSE(iface->state().checked);
}

TEST(Accessibility, ADisabledControlSaysSoAndOffersNoAction)
{
    test::Stage stage;
    auto* toggle = stage.put(new ToggleSwitch(false));
    toggle->setEnabled(false);
    EXPECT_TRUE(accessible(toggle)->state().disabled);
    QSignalSpy asked(toggle, &ToggleSwitch::changeRequested);
    EXPECT_FALSE(test::pressThroughAccessibility(toggle));
    EXPECT_TRUE(asked.isEmpty());
}

TEST(Accessibility, TheCheckboxReportsTheMixedState)
{
    test::Stage stage;
    auto* box = stage.put(new Checkbox(Checkbox::State::Partial));
    box->setAccessibleName(QStringLiteral("全选"));
    EXPECT_EQ(accessible(box)->role(), QAccessible::CheckBox);
    EXPECT_TRUE(accessible(box)->state().checkStateMixed);
    EXPECT_FALSE(accessible(box)->state().checked);
    box->setState(Checkbox::State::On);
    EXPECT_TRUE(accessible(box)->state().checked);
    EXPECT_FALSE(accessible(box)->state().checkStateMixed);
    QSignalSpy clicked(box, &QAbstractButton::clicked);
    ASSERT_TRUE(test::pressThroughAccessibility(box));
    EXPECT_EQ(clicked.size(), 1);
}

TEST(Accessibility, SegmentsAreRadioButtonsNamedByTheirLabels)
{
    test::Stage stage;
    auto* control = stage.put(new SegmentedControl(
        {{QStringLiteral("dark"), QStringLiteral("深色")}, {QStringLiteral("light"), QStringLiteral("浅色")}},
        QStringLiteral("light")));
    QAccessibleInterface* first = accessible(control->segments().at(0));
    QAccessibleInterface* second = accessible(control->segments().at(1));
    EXPECT_EQ(first->role(), QAccessible::RadioButton);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("深色"));
    EXPECT_FALSE(first->state().checked);
    EXPECT_TRUE(second->state().checked);
    QSignalSpy asked(control, &SegmentedControl::changeRequested);
    ASSERT_TRUE(test::pressThroughAccessibility(control->segments().at(0)));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), QStringLiteral("dark"));
}

TEST(Accessibility, ButtonsAreNamedByTextOrTooltip)
{
    test::Stage stage;
    auto* text = stage.put(new TextButton(QStringLiteral("开始专注"), ButtonTone::Primary));
    auto* icon = stage.put(new IconButton(IconID::Trash), QPoint(200, 20));
    auto* chip = stage.put(new Chip(QStringLiteral("25 分钟"), std::nullopt, true), QPoint(20, 80));
    EXPECT_EQ(accessible(text)->role(), QAccessible::Button);
    EXPECT_EQ(accessible(text)->text(QAccessible::Name), QStringLiteral("开始专注"));
    EXPECT_TRUE(accessible(icon)->text(QAccessible::Name).isEmpty());
    icon->setToolTip(QStringLiteral("删除"));
    EXPECT_EQ(accessible(icon)->text(QAccessible::Name), QStringLiteral("删除"));
    EXPECT_EQ(accessible(chip)->role(), QAccessible::RadioButton);
    EXPECT_TRUE(accessible(chip)->state().checked);
    EXPECT_TRUE(accessible(chip)->state().focusable);
    QSignalSpy clicked(text, &QAbstractButton::clicked);
    ASSERT_TRUE(test::pressThroughAccessibility(text));
    EXPECT_EQ(clicked.size(), 1);
}

TEST(Accessibility, AChipIsHeardAsWhatItChooses)
{
    const struct {
        Chip::Choice choice;
        QAccessible::Role role;
        bool checkable;
    } cases[] = {{Chip::Choice::OneOfMany, QAccessible::RadioButton, true},
                 {Chip::Choice::SeveralOfMany, QAccessible::CheckBox, true},
                 {Chip::Choice::Action, QAccessible::Button, false}};
    for (const auto& c : cases) {
        test::Stage stage;
        auto* chip = stage.put(new Chip(QStringLiteral("周一"), std::nullopt, true));
        chip->setChoice(c.choice);
        QAccessibleInterface* iface = accessible(chip);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(bool(iface->state().checkable), c.checkable) << int(c.role);
        EXPECT_EQ(bool(iface->state().checked), c.checkable) << int(c.role);
        // The change goes through the button's checked state: Qt reports it to a screen reader with toggled().
        QSignalSpy toggled(chip, &QAbstractButton::toggled);
        chip->setSelected(false);
        EXPECT_FALSE(iface->state().checked);
        EXPECT_EQ(toggled.size(), c.checkable ? 1 : 0) << int(c.role);
        chip->setSelected(false);
        EXPECT_EQ(toggled.size(), c.checkable ? 1 : 0) << "an unchanged selection was announced";
    }
}

TEST(Accessibility, AnInertSettingsRowLeavesItsNameToItsSwitch)
{
    test::Stage stage;
    auto* row = stage.put(new SettingsRow(QStringLiteral("反悔保护")), QPoint(0, 0), QSize(400, 49));
    auto* toggle = new ToggleSwitch(true);
    row->addTrailing(toggle);
    // Said once, as the switch: not as a panel first and the switch again.
    EXPECT_TRUE(accessible(row)->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(accessible(toggle)->text(QAccessible::Name), QStringLiteral("反悔保护"));
}

TEST(Accessibility, ADrawerIsDescribedByItsOwnSubtitle)
{
    test::Stage stage;
    auto* drawer = stage.put(new DrawerChrome(QStringLiteral("添加定时"), QStringLiteral("到点自动开始专注")));
    auto* hint = new QLabel(QStringLiteral("开启后开始 60 秒内无法终止"));
    drawer->contentLayout()->addWidget(hint);
    EXPECT_EQ(drawer->accessibleDescription(), QStringLiteral("到点自动开始专注"));
    drawer->setSubtitle(std::nullopt);
    EXPECT_TRUE(drawer->accessibleDescription().isEmpty());
    drawer->setSubtitle(QStringLiteral("提交后即时生效"));
    EXPECT_EQ(drawer->accessibleDescription(), QStringLiteral("提交后即时生效"));
}

// A screen reader reads a drawer by its title and subtitle, not by a subtitle or hint it finds inside: those
// are told with the control they explain.
TEST(Accessibility, HintsInsideADrawerAreToldWithTheirControls)
{
    test::Stage stage;
    auto* drawer = stage.put(new DrawerChrome(QStringLiteral("添加定时"), QStringLiteral("到点自动开始专注 每 天")));
    auto* row = new SettingsRow(QStringLiteral("反悔保护"), QStringLiteral("开启后开始 60 秒内无法终止"));
    auto* toggle = new ToggleSwitch(false);
    row->addTrailing(toggle);
    drawer->contentLayout()->addWidget(row);
    auto* clickable = new SettingsRow(QStringLiteral("全选"), QStringLiteral("勾选 该类 全部域名"));
    clickable->setClickable(true);
    drawer->contentLayout()->addWidget(clickable);
    auto* box = new FieldBox(QStringLiteral("网址"), QStringLiteral("自动识别：含 * 按通配"));
    auto* field = new InputChrome;
    field->setPlaceholder(QStringLiteral("例如 weibo.com"));
    box->contentLayout()->addWidget(field);
    drawer->contentLayout()->addWidget(box);
    auto* plain = new SettingsRow(QStringLiteral("版本"), QStringLiteral("1.0 · 本地 构建"));
    drawer->contentLayout()->addWidget(plain);
    test::settle(&stage);

    // A row with nothing to describe keeps its subtitle as a label of its own.
    EXPECT_EQ(test::looseLabels(drawer), QStringList{QStringLiteral("1.0 · 本地 构建")});
    EXPECT_EQ(accessible(drawer)->text(QAccessible::Description), QStringLiteral("到点自动开始专注 每 天"));
    EXPECT_EQ(accessible(toggle)->text(QAccessible::Description), QStringLiteral("开启后开始 60 秒内无法终止"));
    EXPECT_EQ(accessible(clickable)->text(QAccessible::Description), QStringLiteral("勾选 该类 全部域名"));
    EXPECT_EQ(accessible(field->lineEdit())->text(QAccessible::Description),
              QStringLiteral("例如 weibo.com · 自动识别：含 * 按通配"));
    // Shown as before.
    EXPECT_TRUE(row->subtitleLabel()->isVisible());
    EXPECT_TRUE(box->hintLabel()->isVisible());

    row->setSubtitle(QStringLiteral("关闭后 可随时 终止"));
    box->setHint(std::nullopt);
    EXPECT_EQ(accessible(toggle)->text(QAccessible::Description), QStringLiteral("关闭后 可随时 终止"));
    EXPECT_EQ(accessible(field->lineEdit())->text(QAccessible::Description), QStringLiteral("例如 weibo.com"));
    row->setSubtitle(std::nullopt);
    EXPECT_TRUE(accessible(toggle)->text(QAccessible::Description).isEmpty());
    EXPECT_EQ(test::looseLabels(drawer), QStringList{QStringLiteral("1.0 · 本地 构建")});
}

TEST(Accessibility, AClickableSettingsRowIsAButton)
{
    test::Stage stage;
    auto* row = stage.put(new SettingsRow(QStringLiteral("社交媒体")), QPoint(0, 0), QSize(400, 49));
    EXPECT_EQ(accessible(row)->role(), QAccessible::Grouping);
    EXPECT_FALSE(test::pressThroughAccessibility(row));
    row->setClickable(true);
    EXPECT_EQ(accessible(row)->role(), QAccessible::Button);
    EXPECT_EQ(accessible(row)->text(QAccessible::Name), QStringLiteral("社交媒体"));
    QSignalSpy clicked(row, &SettingsRow::clicked);
    ASSERT_TRUE(test::pressThroughAccessibility(row));
    EXPECT_EQ(clicked.size(), 1);
}

} // namespace
} // namespace tolvane
