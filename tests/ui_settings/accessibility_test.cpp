/*
 * Opens the settings screen in a window and checks what a keyboard or a screen reader gets from
 * it: names, roles, press actions, Tab stops and the focus outline. A test makes a store, opens
 * the view on it, acts through focus, keys or accessibility calls, and then reads the widgets or
 * the store. Reading the store shows that an action went through to the settings and did not
 * merely change a widget. Tests that switch tabs settle the window before they look at it.
 */
#include "settings_view_fixture.h"
#include "ui/kit/chip.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui_support/accessibility_walk.h"
#include "ui_support/look_checks.h"

#include <algorithm>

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
            // The reply comes before the window settles, so the controls are looked at in the
            // state that follows it.
            helper->answerStatus(test::helperStatus(true, false, false));
        }
        test::settle(window.get());
        // A failure is added for each item without stopping, so one run lists the unnamed controls
        // of all tabs.
        for (const test::AccessibleItem& item : test::unnamedInteractive(&screen))
            ADD_FAILURE() << storedValue(tab).toStdString() << ": " << test::describe(item).toStdString();
    }
}

TEST_F(SettingsAccessibilityTest, EveryControlTakesTheKeyboardFromTab)
{
    auto store = makeStore();
    SettingsView& screen = open(*store);
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        screen.setTab(tab);
        test::settle(window.get());
        for (KitButton* button : screen.findChildren<KitButton*>()) {
            // A segmented control is one stop: its selected segment; the others are reached by the arrows.
            // So are chips of one choice out of many: the chosen one, else the first.
            auto* segment = qobject_cast<SegmentButton*>(button);
            auto* chip = qobject_cast<Chip*>(button);
            const QList<Chip*> group = chip ? chip->group() : QList<Chip*>();
            // For a button that is no chip the group is empty, so this is false and the null
            // `chip` is never reached below.
            const bool anyChosen =
                std::any_of(group.begin(), group.end(), [](const Chip* c) { return c->isSelected(); });
            // With 20 chosen among the amounts only that chip is a stop; with nothing chosen the
            // first chip is, so a group can always be entered by Tab.
            const bool groupStop = group.isEmpty() || (anyChosen ? chip->isSelected() : chip == group.first());
            const Qt::FocusPolicy expected =
                (segment && !segment->isSelected()) || !groupStop ? Qt::NoFocus : Qt::TabFocus;
            // Compared exactly: a button that also took focus on a click would fail. The line
            // edits below need only the Tab bit.
            EXPECT_EQ(button->focusPolicy(), expected)
                << storedValue(tab).toStdString() << ": " << button->accessibleText().toStdString();
        }
    }
    for (QLineEdit* edit : screen.findChildren<QLineEdit*>())
        EXPECT_TRUE(edit->focusPolicy() & Qt::TabFocus) << edit->accessibleName().toStdString();
    // By default a plain text edit inserts a tab character, which would hold the keyboard inside
    // the field.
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
    // The order counts in this comparison: the added method has to come after the password, which
    // was already on.
    EXPECT_EQ(store->state().settings.unlockPolicy.mechanisms,
              (std::vector<UnlockMechanism>{UnlockMechanism::Password, UnlockMechanism::Text}));
}

TEST_F(SettingsAccessibilityTest, TabMovesOnFromThePasswordInReadingOrder)
{
    AppState state;
    state.settings.unlockPolicy.mechanisms = {UnlockMechanism::Password, UnlockMechanism::Text, UnlockMechanism::Delay};
    auto store = makeStore(state);
    SettingsView& screen = open(*store);
    QLineEdit* password = find<InputChrome>(QStringLiteral("passwordField"))->lineEdit();
    password->setFocus();
    ASSERT_TRUE(password->hasFocus());
    // The order the window's Tab follows: reading order from the password on.
    const QList<QWidget*> stops = ReadingOrder::tabStops(&screen);
    QStringList order;
    // Ten names are taken, as many as are expected. Were the password no stop, indexOf would give
    // -1 and the list would begin at the screen's first stop.
    for (qsizetype i = stops.indexOf(password) + 1; i < stops.size() && order.size() < 10; ++i)
        order.append(QAccessible::queryAccessibleInterface(stops.at(i))->text(QAccessible::Name));
    EXPECT_EQ(order, (QStringList{"解锁密码", "抄写短语", "等待倒计时", "等待时长", "短语词数",
                                  // The amounts are one stop, the chosen one.
                                  "¥10", "自定义罚金", "拦截任务管理器", "阻止修改系统时间", "阻止安装新软件"}));
}

} // namespace

namespace {

TEST_F(SettingsAccessibilityTest, PenaltyAmountsAreOneChoiceAndUnlockMethodsSeveral)
{
    AppState state;
    state.settings.penalty = 20;
    auto store = makeStore(state);
    open(*store);
    for (const char* name : {"penalty-5", "penalty-10", "penalty-20", "penalty-100"}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(find(QString::fromLatin1(name)));
        EXPECT_EQ(iface->role(), QAccessible::RadioButton) << name;
        // `checked` is a one-bit field, hence the cast. QByteArray compares the text, where two
        // char pointers would compare addresses.
        EXPECT_EQ(bool(iface->state().checked), QByteArray(name) == "penalty-20") << name;
    }
    for (const char* name : {"mechanism-password", "mechanism-text", "mechanism-delay"})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(find(QString::fromLatin1(name)))->role(), QAccessible::CheckBox)
            << name;
    // The arrows move the amount, and the focus goes along.
    auto* chosen = find<Chip>(QStringLiteral("penalty-20"));
    // A widget has the focus only while its window is the active one, so the window is activated
    // before the focus is set.
    QApplication::setActiveWindow(window.get());
    chosen->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chosen, Qt::Key_Right);
    // One press of Right selects the neighbour of 20 at once, with no key to confirm it.
    EXPECT_EQ(store->state().settings.penalty, 100);
    EXPECT_TRUE(find(QStringLiteral("penalty-100"))->hasFocus());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(find(QStringLiteral("penalty-100")))->state().checked);
}

TEST_F(SettingsAccessibilityTest, TheWallSubtitleFieldIsNamedAndOutlinedInAccentWhileFocused)
{
    auto store = makeStore();
    SettingsView& screen = open(*store);
    screen.setTab(SettingsTab::Rules);
    test::settle(window.get());
    auto* field = find<QPlainTextEdit>(QStringLiteral("wallSubtitleField"));
    // The outline belongs to the field's parent, so the pixel is taken from there and not from the
    // text edit.
    QWidget* frame = field->parentWidget();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name),
              QStringLiteral("拦截页副标题（自定义提醒）"));
    const Palette& palette = Palette::of(store->state().theme);
    // The left edge at half height, away from the corners: a frame 80 high is read at (0, 40).
    const QPoint edge(0, frame->height() / 2);
    // Three pictures are compared: at rest, focused and left again. The first shows that the
    // accent is a change, the last that it does not stay.
    const QImage before = test::grabSettled(window.get());
    EXPECT_EQ(test::hexName(test::colorIn(before, window.get(), frame, edge)), test::hexName(palette.border));
    QApplication::setActiveWindow(window.get());
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(field->hasFocus());
    const QImage focused = test::grabSettled(window.get());
    EXPECT_EQ(test::hexName(test::colorIn(focused, window.get(), frame, edge)), test::hexName(palette.accent));
    field->clearFocus();
    const QImage after = test::grabSettled(window.get());
    EXPECT_EQ(test::hexName(test::colorIn(after, window.get(), frame, edge)), test::hexName(palette.border));
}

} // namespace
