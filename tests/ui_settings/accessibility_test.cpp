#include "settings_view_fixture.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui_support/accessibility_walk.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace tolvane;

namespace {

class SettingsAccessibilityTest : public test::SettingsViewTest {};

TEST_F(SettingsAccessibilityTest, EveryControlOfEveryTabHasAName)
{
    auto store = makeStore();
    SettingsView& screen = open(*store);
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        screen.setTab(tab);
        if (tab == SettingsTab::About) {
            helper->answerStatus(test::helperStatus(true, false, false));
        }
        test::settle(window.get());
        for (const test::AccessibleItem& item : test::unnamedInteractive(&screen))
            ADD_FAILURE() << storedValue(tab).toStdString() << ": " << test::describe(item).toStdString();
    }
}

TEST_F(SettingsAccessibilityTest, OnlyTextInputsTakeTheKeyboard)
{
    auto store = makeStore();
    SettingsView& screen = open(*store);
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        screen.setTab(tab);
        for (KitButton* button : screen.findChildren<KitButton*>())
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
    }
    for (QLineEdit* edit : screen.findChildren<QLineEdit*>())
        EXPECT_TRUE(edit->focusPolicy() & Qt::TabFocus) << edit->accessibleName().toStdString();
    EXPECT_TRUE(screen.findChild<QPlainTextEdit*>()->tabChangesFocus());
}

TEST_F(SettingsAccessibilityTest, SwitchesWorkThroughTheirPressAction)
{
    auto store = makeStore();
    open(*store);
    auto* sound = find<ToggleSwitch>(QStringLiteral("soundSwitch"));
    EXPECT_EQ(sound->accessibleText(), QStringLiteral("拦截声音"));
    ASSERT_TRUE(test::pressThroughAccessibility(sound));
    EXPECT_FALSE(store->state().settings.sound);
    ASSERT_TRUE(test::pressThroughAccessibility(find(QStringLiteral("mechanism-text"))));
    EXPECT_EQ(store->state().settings.unlockPolicy.mechanisms,
              (std::vector<UnlockMechanism>{UnlockMechanism::Password, UnlockMechanism::Text}));
}

TEST_F(SettingsAccessibilityTest, TabMovesThroughTheTextInputs)
{
    AppState state;
    state.settings.unlockPolicy.mechanisms = {UnlockMechanism::Password, UnlockMechanism::Text, UnlockMechanism::Delay};
    auto store = makeStore(state);
    open(*store);
    QLineEdit* password = find<InputChrome>(QStringLiteral("passwordField"))->lineEdit();
    password->setFocus();
    ASSERT_TRUE(password->hasFocus());
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->accessibleName());
    }
    EXPECT_EQ(order, (QStringList{"等待时长", "短语词数", "自定义罚金", "拦截提醒间隔"}));
}

} // namespace
