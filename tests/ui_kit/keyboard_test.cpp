/*
 * Sends key presses and clicks to the kit's controls and checks where the focus goes, what gets
 * pressed, where the focus ring shows and what screen readers are told. A test puts its controls
 * on a KeyboardStage, gives one the focus, sends keys through key() and then reads the focus
 * widget, signal spies or accessible interfaces. The focus and the active window belong to the
 * application, and the ring depends on whether a key or the mouse came last, so the order of focus
 * calls, clicks and keys within a test matters. Where a control asks for a change instead of
 * making it, a handler in the test can play its owner.
 */
#include "support/qt_printers.h"
#include "ui/kit/checkbox.h"
#include "ui/kit/chip.h"
#include "ui/kit/field_box.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/keyboard_layer.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/primary_action.h"
#include "ui/kit/reading_order.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/text_button.h"
#include "ui/kit/toast_view.h"
#include "ui/kit/toggle_switch.h"
#include "ui_support/accessibility_walk.h"
#include "ui_support/stage.h"
#include "ui_support/widget_probe.h"

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// A stage that is the active window, so focus and key events behave as on a desktop.
class KeyboardStage : public test::Stage {
public:
    explicit KeyboardStage(AppTheme theme = AppTheme::Light)
        : test::Stage(theme, QSize(520, 360))
    {
        // The window has to be shown and active before a test sets the focus, or hasFocus() would
        // stay false. The wait is checked with EXPECT because a constructor cannot use the ASSERT
        // macros.
        show();
        QApplication::setActiveWindow(this);
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
    }

    // A key pressed and released on whatever has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is looked up at each press, so a key follows a focus that the previous key
        // moved. With no focus widget the window itself gets the key.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : static_cast<QWidget*>(this), key, modifiers);
    }
};

// Names a widget for failure messages and for comparing Tab walks: the name a screen reader would
// read, or the object name if there is no accessible interface. Null is allowed, since
// QApplication::focusWidget() may return it.
QString keyboardTestName(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(nothing)");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    return iface ? iface->text(QAccessible::Name) : widget->objectName();
}

TEST(KitKeyboard, EveryControlKindTakesTheFocusFromTabButNotFromAClick)
{
    KeyboardStage stage;
    auto* field = stage.put(new QLineEdit, QPoint(20, 20), QSize(160, 30));
    field->setAccessibleName(QStringLiteral("输入"));
    auto* icon = new IconButton(IconID::Plus);
    icon->setToolTip(QStringLiteral("添加"));
    auto* toggle = new ToggleSwitch;
    toggle->setAccessibleName(QStringLiteral("声音"));
    auto* box = new Checkbox;
    box->setAccessibleName(QStringLiteral("全选"));
    auto* segments = new SegmentedControl({{1, QStringLiteral("网站")}, {2, QStringLiteral("应用")}}, 1);
    // The order is that of the Tab walk below, and the loop puts the controls on the stage in the
    // same order.
    const QList<std::pair<const char*, QWidget*>> controls = {{"button", new TextButton(QStringLiteral("保存"))},
                                                              {"chip", new Chip(QStringLiteral("25 分钟"))},
                                                              {"switch", toggle},
                                                              {"check box", box},
                                                              {"icon button", icon},
                                                              {"segment", segments->segments().first()}};
    int x = 20;
    for (const auto& [kind, control] : controls) {
        // A segment lives inside its group, so the group is what gets placed and measured.
        QWidget* placed = control == segments->segments().first() ? segments : control;
        stage.put(placed, QPoint(x, 80));
        x += placed->width() + 12;
    }

    // The field must hold the focus before the clicks, so that a control taking it would be seen.
    field->setFocus(Qt::MouseFocusReason);
    for (const auto& [kind, control] : controls) {
        // Qt::TabFocus accepts the focus from Tab but not from a click, unlike Qt::StrongFocus,
        // which would pull it out of the field being typed in.
        EXPECT_EQ(control->focusPolicy(), Qt::TabFocus) << kind;
        test::click(control);
        EXPECT_TRUE(field->hasFocus()) << "a click on the " << kind << " took the focus from the field";
    }
    for (const auto& [kind, control] : controls) {
        // The first Tab starts from the field, so one press per control has to reach them one by
        // one without a stop in between.
        stage.key(Qt::Key_Tab);
        EXPECT_TRUE(control->hasFocus()) << kind << " was skipped; the focus is on "
                                         << keyboardTestName(QApplication::focusWidget()).toStdString();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        EXPECT_TRUE(iface->state().focusable) << kind;
        EXPECT_TRUE(iface->state().focused) << kind;
    }
    // The unselected segment is no stop of its own: the group is one.
    EXPECT_EQ(segments->segments().last()->focusPolicy(), Qt::NoFocus);
}

// A theme and the background colour that the pixels around the ring are compared with.
struct RingCase {
    AppTheme theme;
    const char* bg;
};

class KitFocusRing : public ::testing::TestWithParam<RingCase> {};

TEST_P(KitFocusRing, ShowsAfterKeyboardFocusOnlyAroundTheControl)
{
    KeyboardStage stage(GetParam().theme);
    auto* first = stage.put(new TextButton(QStringLiteral("取消")), QPoint(20, 40));
    // Filled in `accent`, as a chosen chip is: the ring must stand out beside it too.
    auto* second = stage.put(new TextButton(QStringLiteral("保存"), ButtonTone::Primary), QPoint(120, 40));

    // OtherFocusReason stands for focus set by code; the ring must wait for a key.
    first->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(FocusRing::shownAround(&stage), nullptr) << "the program's focus before any key showed the ring";
    stage.key(Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    ASSERT_EQ(FocusRing::shownAround(&stage), second);
    QWidget* ring = stage.findChild<FocusRing*>();
    ASSERT_NE(ring, nullptr);
    // Four pixels on each side: a gap of 2 and a line of 2.
    EXPECT_EQ(ring->geometry(), second->geometry().adjusted(-4, -4, 4, 4));
    // A 2 px ring outside a 2 px gap of the background, at least 3:1 against the background it meets on
    // both sides; the gap keeps it off the control's own fill.
    const QColor bg(QString::fromLatin1(GetParam().bg));
    const QImage shot = stage.snapshot();
    const QRect control = second->geometry();
    // Starts from the control's outermost pixel in the middle of the left and of the top side,
    // away from the corners.
    for (const QPoint& edge :
         {QPoint(control.left(), control.center().y()), QPoint(control.center().x(), control.top())}) {
        // One step away from the control: from the left edge, 1 and 2 pixels out are the gap, 3
        // and 4 the line, and 6 is past the ring, so background again.
        const QPoint out = edge.x() == control.left() ? QPoint(-1, 0) : QPoint(0, -1);
        for (int gap : {1, 2})
            EXPECT_EQ(test::hexName(test::pixel(shot, edge + out * gap)), test::hexName(bg)) << "gap at " << gap;
        for (int line : {3, 4}) {
            const QColor ring = test::pixel(shot, edge + out * line);
            EXPECT_GE(test::contrastRatio(ring, bg), 3.0) << test::hexName(ring).toStdString() << " at " << line;
        }
        EXPECT_EQ(test::hexName(test::pixel(shot, edge + out * 6)), test::hexName(bg));
    }
    // The theme's number keeps the two grabs under separate names.
    test::keepGrab(shot, QStringLiteral("focus-ring-%1").arg(int(GetParam().theme)));

    stage.key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(FocusRing::shownAround(&stage), first);
    // A mouse press ends the keyboard use: the ring goes, the focus stays.
    test::click(second);
    // The click lands on the other button, and since a click gives that one no focus, it stays on
    // the first.
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(FocusRing::shownAround(&stage), nullptr);
    // The last input was the mouse, so focus moved by code shows no ring although Tab was used
    // earlier.
    second->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(FocusRing::shownAround(&stage), nullptr);
    // A key on the focused control brings it back.
    stage.key(Qt::Key_Shift);
    // Shift alone moves no focus and presses nothing, so the ring comes from the key press itself.
    EXPECT_EQ(FocusRing::shownAround(&stage), second);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, KitFocusRing,
                         ::testing::Values(RingCase{AppTheme::Light, "#f9fafb"}, RingCase{AppTheme::Dark, "#111827"}));

TEST(KitFocusRingScrolled, AppearsAroundAControlThatTabScrollsIntoView)
{
    KeyboardStage stage;
    auto* scroll = stage.put(new QScrollArea, QPoint(20, 20), QSize(300, 200));
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* top = new TextButton(QStringLiteral("上方"));
    column->addWidget(top);
    // The gap is three times the height of the scroll area, so the chip starts out of sight.
    column->addSpacing(600);
    auto* below = new Chip(QStringLiteral("¥5"), std::nullopt, true);
    column->addWidget(below);
    column->addSpacing(40);
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    // Otherwise the scroll area could be a Tab stop itself and take the key meant for the chip.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The layout must be done before Tab is pressed, since scrolling depends on where the chip
    // lies.
    test::settle(&stage);

    top->setFocus(Qt::TabFocusReason);
    stage.key(Qt::Key_Tab);
    ASSERT_TRUE(below->hasFocus());
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0) << "the page did not scroll to the chip";
    EXPECT_EQ(FocusRing::shownAround(&stage), below);
    const QImage shot = stage.snapshot();
    // The middle of the chip's left edge in stage coordinates, taken after the scroll; 3 pixels
    // further left lies the first pixel of the line, past the 2 pixel gap.
    const QPoint edge = below->mapTo(&stage, QPoint(0, below->height() / 2));
    const QColor ring = test::pixel(shot, edge + QPoint(-3, 0));
    EXPECT_GE(test::contrastRatio(ring, stage.palette().bg), 3.0) << test::hexName(ring).toStdString();
    // And it goes along when the page scrolls back.
    stage.key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(top->hasFocus());
    EXPECT_EQ(FocusRing::shownAround(&stage), top);
}

// One control kind, one key and how many clicks that key must cause. The case holds a function
// instead of a widget, so that each run gets a fresh control on its own stage.
struct PressCase {
    const char* kind;
    std::function<KitButton*()> make;
    Qt::Key key;
    int presses;
};

// Names the case in test output, for example "chip Space".
void PrintTo(const PressCase& c, std::ostream* out)
{
    *out << c.kind << " " << QKeySequence(c.key).toString().toStdString();
}

class KitKeyPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(KitKeyPress, PressesTheFocusedControl)
{
    KeyboardStage stage;
    KitButton* control = stage.put(GetParam().make());
    control->setFocus(Qt::TabFocusReason);
    QSignalSpy clicked(control, &QAbstractButton::clicked);
    stage.key(GetParam().key);
    EXPECT_EQ(clicked.size(), GetParam().presses);
    // Qt takes the focus off a widget that gets disabled, so the second key may go to the window;
    // either way the count must not grow.
    control->setEnabled(false);
    stage.key(GetParam().key);
    EXPECT_EQ(clicked.size(), GetParam().presses) << "a disabled control was pressed";
}

// Return and Enter are separate key codes, the main key and the one on the number pad. The last
// case, a letter with 0 presses, shows that not just any key presses a button.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KitKeyPress,
    ::testing::Values(PressCase{"button", [] { return new TextButton(QStringLiteral("保存")); }, Qt::Key_Space, 1},
                      PressCase{"button", [] { return new TextButton(QStringLiteral("保存")); }, Qt::Key_Return, 1},
                      PressCase{"button", [] { return new TextButton(QStringLiteral("保存")); }, Qt::Key_Enter, 1},
                      PressCase{"chip", [] { return new Chip(QStringLiteral("微信支付")); }, Qt::Key_Space, 1},
                      PressCase{"switch", [] { return new ToggleSwitch; }, Qt::Key_Space, 1},
                      PressCase{"check box", [] { return new Checkbox; }, Qt::Key_Space, 1},
                      PressCase{"icon button", [] { return new IconButton(IconID::Close); }, Qt::Key_Return, 1},
                      PressCase{"button", [] { return new TextButton(QStringLiteral("保存")); }, Qt::Key_A, 0}));

TEST(KitKeyboard, ASwitchAsksForTheOppositeFromSpace)
{
    KeyboardStage stage;
    auto* toggle = stage.put(new ToggleSwitch(false));
    toggle->setFocus(Qt::TabFocusReason);
    // The switch starts off, so the value asked for is true. Only the spy listens here, and with
    // no owner calling back the state stays as it was.
    QSignalSpy asked(toggle, &ToggleSwitch::changeRequested);
    stage.key(Qt::Key_Space);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.at(0).at(0).toBool());
    EXPECT_FALSE(toggle->isOn()); // controlled: the owner decides
}

TEST(KitKeyboard, ArrowsMoveTheChoiceOfASegmentedControlAndTheFocusFollows)
{
    KeyboardStage stage;
    auto* control = stage.put(new SegmentedControl(
        {{1, QStringLiteral("番茄")}, {2, QStringLiteral("单次")}, {3, QStringLiteral("定时")}}, 1));
    // Read by the handler through a reference, so clearing it later turns the same owner into one
    // that refuses.
    bool accepts = true;
    QList<int> asked;
    // Plays the owner: records the value asked for, then sets it on the control, which is what
    // moves the selection.
    QObject::connect(control, &SegmentedControl::changeRequested, control, [&](const QVariant& value) {
        asked.append(value.toInt());
        if (accepts)
            control->setValue(value);
    });
    const QList<SegmentButton*> segments = control->segments();
    segments.at(0)->setFocus(Qt::TabFocusReason);

    // Values run from 1, positions from 0. Starting at value 1, Right asks for 2 at position 1,
    // Down for 3 at position 2, and Left from the first position wraps to 3.
    const struct {
        Qt::Key key;
        int asked;
        int focused;
    } steps[] = {{Qt::Key_Right, 2, 1},
                 {Qt::Key_Down, 3, 2},
                 {Qt::Key_Right, 1, 0}, // wraps to the first
                 {Qt::Key_Left, 3, 2},
                 {Qt::Key_Up, 2, 1}};
    for (const auto& step : steps) {
        stage.key(step.key);
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last(), step.asked);
        EXPECT_TRUE(segments.at(step.focused)->hasFocus()) << step.asked;
        // Exactly one segment accepts Tab, the chosen one, so the group remains a single stop as
        // the choice moves.
        for (qsizetype i = 0; i < segments.size(); ++i)
            EXPECT_EQ(segments.at(i)->focusPolicy(), i == step.focused ? Qt::TabFocus : Qt::NoFocus);
    }
    // An owner that refuses the change keeps the selection, and the focus stays with it.
    accepts = false;
    // From value 2 the arrow still asks for 3, but position 1 keeps the focus.
    stage.key(Qt::Key_Right);
    EXPECT_EQ(asked.last(), 3);
    EXPECT_TRUE(segments.at(1)->hasFocus());
}

// Chips of one parent and their owner, which selects what is asked for (one of many) or flips it (several).
struct ChipRow {
    QWidget* row;
    // In the order of the titles, so a position here is also the number stored in `asked`.
    QList<Chip*> chips;
    // Positions of the clicked chips, oldest first.
    QList<int> asked;
};

// Builds the row on the stage and wires the chips to their owner. The click handlers keep a
// reference to `out`, so it must stay where it is for as long as a chip can be clicked; a copy
// would not receive later clicks.
ChipRow* putChipRow(test::Stage& stage, Chip::Choice choice, const QStringList& titles, ChipRow& out)
{
    out.row = stage.put(new QWidget, QPoint(20, 40), QSize(460, 40));
    auto* line = new QHBoxLayout(out.row);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto* chip = new Chip(titles.at(i), std::nullopt, false, out.row);
        chip->setChoice(choice);
        line->addWidget(chip);
        out.chips.append(chip);
        // The position and the kind of choice are copied into each handler, while the row is
        // shared, so a handler can reach the other chips.
        QObject::connect(chip, &Chip::clicked, chip, [&out, choice, i] {
            out.asked.append(int(i));
            for (qsizetype j = 0; j < out.chips.size(); ++j) {
                Chip* c = out.chips.at(j);
                // Sets every chip, so the former choice is cleared and a click on the chosen chip
                // leaves it chosen. With several choices only the clicked one flips.
                if (choice == Chip::Choice::OneOfMany)
                    c->setSelected(j == i);
                else if (j == i)
                    c->setSelected(!c->isSelected());
            }
        });
    }
    test::settle(&stage);
    return &out;
}

TEST(KitKeyboard, OneOfManyChipsAreOneTabStopWhoseArrowsMoveTheChoice)
{
    KeyboardStage stage;
    // Tab follows the order in which these are put on the stage: both buttons lie below the row on
    // screen, yet one comes before it and one after it.
    auto* before = stage.put(new TextButton(QStringLiteral("之前")), QPoint(20, 120));
    ChipRow row;
    putChipRow(stage, Chip::Choice::OneOfMany, {QStringLiteral("¥5"), QStringLiteral("¥10"), QStringLiteral("¥20")},
               row);
    auto* after = stage.put(new TextButton(QStringLiteral("之后")), QPoint(120, 120));
    // Nothing chosen: the first chip stands for the group.
    before->setFocus(Qt::TabFocusReason);
    stage.key(Qt::Key_Tab);
    ASSERT_TRUE(row.chips.at(0)->hasFocus()) << keyboardTestName(QApplication::focusWidget()).toStdString();
    stage.key(Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "the unchosen chips are stops of their own";

    // No chip is chosen yet, so the first arrow starts from the focused chip, position 0, and goes
    // to 1.
    row.chips.at(0)->setFocus(Qt::TabFocusReason);
    // A checked change, reported by Qt to a screen reader along with toggled().
    QList<QObject*> announced;
    for (Chip* chip : row.chips)
        QObject::connect(chip, &QAbstractButton::toggled, chip, [&announced, chip](bool on) {
            // The chip that loses the choice also emits toggled, with false; keeping only true
            // leaves the new choice.
            if (on)
                announced.append(chip);
        });
    // Right and Down go forward, Left and Up go back, and both wrap: from 0 to 1, 2, then 0, back
    // to 2, then 1.
    const struct {
        Qt::Key key;
        int chosen;
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 2}, {Qt::Key_Right, 0}, {Qt::Key_Left, 2}, {Qt::Key_Up, 1}};
    for (const auto& step : steps) {
        stage.key(step.key);
        ASSERT_FALSE(row.asked.isEmpty());
        EXPECT_EQ(row.asked.last(), step.chosen);
        Chip* chosen = row.chips.at(step.chosen);
        EXPECT_TRUE(chosen->hasFocus()) << step.chosen;
        EXPECT_EQ(announced.count(chosen), 1) << "the new choice was not announced";
        // Each step counts afresh, since a later arrow returns to a chip announced before.
        announced.clear();
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(chosen)->state().checked);
        // The Tab stop moves with the choice: the chosen chip accepts Tab and the others give it
        // up.
        for (Chip* chip : row.chips)
            EXPECT_EQ(chip->focusPolicy(), chip == chosen ? Qt::TabFocus : Qt::NoFocus) << chip->title().toStdString();
    }
    // Shift+Tab out and Tab back in lands on the choice, not on the first chip.
    stage.key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    stage.key(Qt::Key_Tab);
    EXPECT_TRUE(row.chips.at(1)->hasFocus());
    // A disabled chip is passed over.
    row.chips.at(2)->setEnabled(false);
    // The focus is on position 1 and position 2 is disabled, so Right wraps on to 0.
    stage.key(Qt::Key_Right);
    EXPECT_EQ(row.asked.last(), 0);
}

// Beside a row of chips of which one is chosen, an arrow on any other control does nothing: moving the focus
// as Tab does would carry the next arrow into the row and change its choice.
TEST(KitKeyboard, AnArrowOnAControlOutsideAChoiceDoesNothing)
{
    KeyboardStage stage;
    ChipRow row;
    putChipRow(stage, Chip::Choice::OneOfMany, {QStringLiteral("学习"), QStringLiteral("工作")}, row);
    // Selected directly, not by a click, so `asked` is still empty and would show a change made by
    // an arrow.
    row.chips.at(0)->setSelected(true);
    auto* action = new Chip(QStringLiteral("添加"), IconID::Plus, false, row.row);
    // It shares the row's parent with the two choices, but as an action it is no part of their
    // group.
    action->setChoice(Chip::Choice::Action);
    row.row->layout()->addWidget(action);
    // The row is already on screen, and a child added later has to be visible before it can take
    // the focus.
    action->show();
    const QList<KitButton*> controls{action, stage.put(new TextButton(QStringLiteral("保存")), QPoint(20, 120)),
                                     stage.put(new IconButton(IconID::Close), QPoint(120, 120)),
                                     stage.put(new ToggleSwitch, QPoint(180, 120)),
                                     stage.put(new Checkbox, QPoint(240, 120))};
    for (KitButton* control : controls) {
        SCOPED_TRACE(keyboardTestName(control).toStdString());
        control->setFocus(Qt::TabFocusReason);
        QSignalSpy clicked(control, &QAbstractButton::clicked);
        // Several presses in a row matter: if one arrow moved the focus into the row, the next
        // would change the choice there.
        for (Qt::Key arrow : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left})
            stage.key(arrow);
        EXPECT_TRUE(control->hasFocus()) << keyboardTestName(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(clicked.size(), 0);
    }
    EXPECT_TRUE(row.asked.isEmpty()) << "an arrow changed the row's choice";
}

// Inside a part with a primary action, Return on a box that Space turns on and off presses the action and
// leaves the box as it was; a button, a chip of a one-of-many row and a box outside the part are pressed
// themselves. A disabled action is not pressed, and neither is the box.
TEST(KitKeyboard, ReturnOnABoxPressesThePrimaryActionAroundIt)
{
    KeyboardStage stage;
    auto* part = stage.put(new QWidget, QPoint(0, 0), QSize(520, 200));
    auto* save = new TextButton(QStringLiteral("保存"), ButtonTone::Primary, part);
    // Makes the button the primary action for what lies inside `part`; the last box below is put
    // straight on the stage and so stays outside.
    PrimaryAction::set(part, save);
    // Moves a control into the part at the given x. Qt hides a widget when its parent changes, so
    // it is shown again, and it needs an explicit size because no layout gives it one.
    const auto inPart = [&](KitButton* control, int x) {
        control->setParent(part);
        control->move(x, 20);
        control->resize(control->sizeHint());
        control->show();
        return control;
    };
    auto* several = new Chip(QStringLiteral("周一"));
    several->setChoice(Chip::Choice::SeveralOfMany);
    auto* one = new Chip(QStringLiteral("25 分钟"));
    one->setChoice(Chip::Choice::OneOfMany);
    struct Case {
        const char* name;
        KitButton* control;
        // Whether Return goes to the primary action instead of the control itself.
        bool pressesPrimary;
    };
    const Case cases[] = {
        {"box", inPart(new Checkbox, 20), true},
        {"switch", inPart(new ToggleSwitch, 60), true},
        {"several-of-many chip", inPart(several, 110), true},
        {"one-of-many chip", inPart(one, 180), false},
        {"button", inPart(new TextButton(QStringLiteral("取消")), 280), false},
        {"box outside", stage.put(new Checkbox, QPoint(20, 260)), false},
    };
    save->move(400, 20);
    save->resize(save->sizeHint());
    save->show();
    // The second round repeats the same controls with the action disabled: a box in the part then
    // gives 0 clicks on both spies, while a button still presses itself once.
    for (const bool enabled : {true, false}) {
        save->setEnabled(enabled);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (enabled ? "" : ", action disabled"));
            c.control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(c.control->hasFocus());
            // New spies for each case count from 0, so a click from the case before does not show
            // up here.
            QSignalSpy own(c.control, &QAbstractButton::clicked);
            QSignalSpy primary(save, &QAbstractButton::clicked);
            stage.key(Qt::Key_Return);
            EXPECT_EQ(primary.size(), c.pressesPrimary && enabled ? 1 : 0);
            EXPECT_EQ(own.size(), c.pressesPrimary ? 0 : 1);
            // Pressing the action must not pull the focus away from the control.
            EXPECT_TRUE(c.control->hasFocus());
        }
    }
}

TEST(KitKeyboard, SeveralOfManyChipsAreEachAStopAndSpaceFlipsOneHeardAsChecked)
{
    KeyboardStage stage;
    ChipRow row;
    putChipRow(stage, Chip::Choice::SeveralOfMany, {QStringLiteral("周日"), QStringLiteral("周一")}, row);
    row.chips.at(0)->setFocus(Qt::TabFocusReason);
    stage.key(Qt::Key_Tab);
    ASSERT_TRUE(row.chips.at(1)->hasFocus());
    // The first Space checks the chip and the second unchecks it; each flip emits toggled once,
    // through the setSelected() call of the row's owner.
    QSignalSpy toggled(row.chips.at(1), &QAbstractButton::toggled);
    stage.key(Qt::Key_Space);
    EXPECT_EQ(toggled.size(), 1);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(row.chips.at(1))->state().checked);
    stage.key(Qt::Key_Space);
    EXPECT_EQ(toggled.size(), 2);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(row.chips.at(1))->state().checked);
    stage.key(Qt::Key_Left);
    // Both entries come from the two Spaces, so Left added none.
    EXPECT_EQ(row.asked, (QList<int>{1, 1})) << "an arrow chose a day";
}

TEST(KitReadingOrder, FollowsTheLayoutNotTheOrderOfCreation)
{
    KeyboardStage stage;
    auto* page = stage.put(new QWidget, QPoint(0, 0), QSize(500, 300));
    auto* column = new QVBoxLayout(page);
    // Created first but laid out last, just as `right` is created before `left`, so an order taken
    // from creation would give a different list.
    auto* lower = new TextButton(QStringLiteral("下"), ButtonTone::Ghost, false, page);
    auto* row = new QHBoxLayout;
    auto* right = new TextButton(QStringLiteral("右"), ButtonTone::Ghost, false, page);
    auto* left = new TextButton(QStringLiteral("左"), ButtonTone::Ghost, false, page);
    row->addWidget(left);
    row->addWidget(right);
    // The Tab stop of an input chrome is the line edit inside it, which is why the checks below
    // compare with lineEdit().
    auto* chrome = new InputChrome;
    chrome->lineEdit()->setAccessibleName(QStringLiteral("字段"));
    auto* hidden = new TextButton(QStringLiteral("隐藏"), ButtonTone::Ghost, false, page);
    auto* disabled = new TextButton(QStringLiteral("禁用"), ButtonTone::Ghost, false, page);
    disabled->setEnabled(false);
    column->addWidget(chrome);
    column->addLayout(row);
    column->addWidget(hidden);
    column->addWidget(disabled);
    column->addWidget(lower);
    test::settle(page);
    // Hidden only after the layout has run, so its place between the row and the disabled button
    // is already settled.
    hidden->hide();

    QStringList names;
    // Hidden and disabled controls are left out of the list.
    for (QWidget* stop : ReadingOrder::tabStops(page))
        names << keyboardTestName(stop);
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("字段"), QStringLiteral("左"), QStringLiteral("右"), QStringLiteral("下")}));
    // The order wraps at both ends, and with no starting control the search begins at the first
    // stop going forward and at the last going back.
    EXPECT_EQ(ReadingOrder::next(page, lower, true), chrome->lineEdit());
    EXPECT_EQ(ReadingOrder::next(page, chrome->lineEdit(), false), lower);
    EXPECT_EQ(ReadingOrder::next(page, chrome->lineEdit(), true), left);
    EXPECT_EQ(ReadingOrder::next(page, nullptr, true), chrome->lineEdit());
    EXPECT_EQ(ReadingOrder::next(page, nullptr, false), lower);
    // A control hidden while it has the focus hands it on to the one after its place.
    EXPECT_EQ(ReadingOrder::next(page, hidden, true), lower);
}

// A page under a layer: a field and a button beneath, the layer's content with a title, a field and two
// buttons.
class KitLayerTest : public ::testing::Test {
protected:
    // Leaves the layer hidden and the focus on the page field, the place that release() must later
    // return to.
    KitLayerTest()
    {
        pageField = stage.put(new QLineEdit, QPoint(20, 20), QSize(160, 30));
        pageField->setAccessibleName(QStringLiteral("页面输入"));
        pageButton = stage.put(new TextButton(QStringLiteral("页面按钮")), QPoint(200, 20));
        layer = stage.put(new KeyboardLayer, QPoint(0, 60), QSize(520, 300));
        content = new QWidget(layer);
        content->setWindowTitle(QStringLiteral("测试层"));
        content->setAccessibleDescription(QStringLiteral("说明"));
        auto* column = new QVBoxLayout(content);
        layerField = new InputChrome;
        layerField->setPlaceholder(QStringLiteral("层内输入"));
        layerOk = new TextButton(QStringLiteral("确定"));
        layerCancel = new TextButton(QStringLiteral("取消"));
        column->addWidget(layerField);
        column->addWidget(layerOk);
        column->addWidget(layerCancel);
        // Focus given to the content goes on to its field, so that is where the keyboard lands
        // when the layer takes hold.
        content->setFocusProxy(layerField);
        (new QVBoxLayout(layer))->addWidget(content);
        content->show();
        layer->hide();
        pageField->setFocus(Qt::MouseFocusReason);
    }

    // The layer is shown first, because a hidden widget does not take the focus when hold() asks
    // for it.
    void open()
    {
        layer->show();
        layer->hold(content);
    }

    // Declared first, so it exists before the constructor body fills it; the pointers below refer
    // to widgets and own none of them.
    KeyboardStage stage;
    QLineEdit* pageField;
    TextButton* pageButton;
    KeyboardLayer* layer;
    QWidget* content;
    InputChrome* layerField;
    TextButton* layerOk;
    TextButton* layerCancel;
};

TEST_F(KitLayerTest, HoldsTheKeyboardUntilItLetsGo)
{
    open();
    EXPECT_TRUE(layerField->lineEdit()->hasFocus()) << "the focus did not move to the content's field";
    QStringList walk;
    // Starting on the field, six Tabs go twice round the three stops: the two buttons, then the
    // field again.
    for (int i = 0; i < 6; ++i) {
        stage.key(Qt::Key_Tab);
        walk << keyboardTestName(QApplication::focusWidget());
    }
    EXPECT_EQ(walk, (QStringList{QStringLiteral("确定"), QStringLiteral("取消"), QStringLiteral("层内输入"),
                                 QStringLiteral("确定"), QStringLiteral("取消"), QStringLiteral("层内输入")}));
    // The walk ended on the field, the first stop, so going back wraps to the last button.
    stage.key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(layerCancel->hasFocus());

    // Typing reaches the layer, never the field beneath.
    layerField->lineEdit()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abcd"));
    EXPECT_EQ(layerField->text(), QStringLiteral("abcd"));
    EXPECT_TRUE(pageField->text().isEmpty());
    // Focus asked for beneath (as a screen reader's focus request does it) is pulled back.
    pageField->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(layerField->lineEdit()->hasFocus());

    // The page field had the focus when the layer took hold.
    layer->release();
    EXPECT_TRUE(pageField->hasFocus()) << "the focus did not return";
    // Once released, the layer no longer steers Tab, so the next stop lies outside it.
    stage.key(Qt::Key_Tab);
    EXPECT_FALSE(layer->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(KitLayerTest, WhatItCoversRefusesItsAccessibleActions)
{
    // Counts the clicks besides checking the return value, so an action that reports a refusal but
    // still presses would be caught.
    QSignalSpy pagePressed(pageButton, &QAbstractButton::clicked);
    QSignalSpy layerPressed(layerOk, &QAbstractButton::clicked);
    open();
    EXPECT_TRUE(KeyboardLayer::isCovered(pageButton));
    EXPECT_FALSE(KeyboardLayer::isCovered(layerOk));
    EXPECT_FALSE(test::pressThroughAccessibility(pageButton));
    EXPECT_EQ(pagePressed.size(), 0);
    EXPECT_TRUE(test::pressThroughAccessibility(layerOk));
    EXPECT_EQ(layerPressed.size(), 1);
    // Being covered must not leave a lasting mark on the button: after the release the same action
    // presses it.
    layer->release();
    EXPECT_TRUE(test::pressThroughAccessibility(pageButton));
    EXPECT_EQ(pagePressed.size(), 1);
}

TEST_F(KitLayerTest, IsADialogNamedByTheTitleOfItsContent)
{
    open();
    // Asks the layer, not its content: the dialog role and the modal state belong to the layer,
    // while the name and description come from the window title and accessible description of what
    // it holds.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(layer);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Dialog);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("测试层"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("说明"));
    EXPECT_TRUE(iface->state().modal);
}

TEST_F(KitLayerTest, ALayerAboveReturnsIntoTheOneBelowAndPastItWhenThatWentFirst)
{
    open();
    // Moves off the field, so the check below can tell a return to the last focused control from a
    // fresh start at the content's field.
    layerOk->setFocus(Qt::TabFocusReason);
    auto* upper = stage.put(new KeyboardLayer, QPoint(100, 100), QSize(200, 120));
    auto* upperButton = new TextButton(QStringLiteral("上层"), ButtonTone::Ghost, false, upper);
    upperButton->move(10, 10);
    upperButton->show();
    // Called without content, so the focus goes to the button found inside the layer itself.
    upper->hold();
    EXPECT_TRUE(upperButton->hasFocus());
    EXPECT_TRUE(KeyboardLayer::isCovered(layerOk));
    // Two layers hold now, and the one that took hold last counts as the top.
    EXPECT_EQ(KeyboardLayer::topLayer(pageField), upper);
    upper->release();
    EXPECT_TRUE(layerOk->hasFocus());

    // The lower layer lets go first: the upper one then returns to where the lower one would have.
    upper->hold();
    // The upper layer would go back to the button in the lower one, but that layer has now let go.
    // Its own return place, the page field, takes over when the upper layer is released; until
    // then the focus stays above.
    layer->release();
    EXPECT_TRUE(upperButton->hasFocus());
    upper->release();
    EXPECT_TRUE(pageField->hasFocus());
}

TEST(KitModalHost, TheShownModalHoldsTheKeyboardAndGivesItBack)
{
    KeyboardStage stage;
    auto* page = stage.put(new QWidget, QPoint(0, 0), QSize(520, 360));
    auto* opener = new TextButton(QStringLiteral("打开"), ButtonTone::Ghost, false, page);
    opener->move(20, 20);
    opener->show();
    // Both overlays below present through this one host, whose currentContent() follows the modal
    // on show.
    auto* host = new ModalHost(&stage);
    QLineEdit* field = nullptr;
    // Makes new content for a modal and stores its line edit in `field`, so the pointer refers to
    // the content built last.
    const auto build = [&field] {
        auto* content = new QWidget;
        content->setWindowTitle(QStringLiteral("对话框"));
        content->setFixedSize(300, 200);
        auto* column = new QVBoxLayout(content);
        auto* chrome = new InputChrome;
        chrome->setPlaceholder(QStringLiteral("名称"));
        column->addWidget(chrome);
        column->addWidget(new TextButton(QStringLiteral("完成")));
        content->setFocusProxy(chrome);
        field = chrome->lineEdit();
        return content;
    };
    ModalPresentation* first = dialogOverlay(page, build);
    ModalPresentation* second = dialogOverlay(page, build);
    opener->setFocus(Qt::TabFocusReason);

    first->setPresented(true);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasFocus());
    // Four presses are more than the two controls of the content, so the walk has to wrap inside
    // it.
    for (int i = 0; i < 4; ++i) {
        stage.key(Qt::Key_Tab);
        EXPECT_TRUE(host->currentContent()->isAncestorOf(QApplication::focusWidget()))
            << keyboardTestName(QApplication::focusWidget()).toStdString();
    }
    // A second modal shown meanwhile takes the keyboard over; the focus returns only after the last one.
    second->setPresented(true);
    EXPECT_TRUE(host->currentContent()->isAncestorOf(QApplication::focusWidget()));
    // With the second gone the first is current again, and the focus must be inside its content,
    // not yet on the page.
    second->setPresented(false);
    EXPECT_TRUE(host->currentContent()->isAncestorOf(QApplication::focusWidget()));
    first->setPresented(false);
    EXPECT_TRUE(opener->hasFocus());
    // The keyboard was used meanwhile, so the control it returns to shows the ring.
    EXPECT_EQ(FocusRing::shownAround(&stage), opener);
}

TEST(KitFieldNames, AFieldIsNamedByItsLabelAndDescribedByItsPlaceholder)
{
    KeyboardStage stage;
    auto* box = stage.put(new FieldBox(QStringLiteral("网址 / 域名 / 关键字")));
    auto* labelled = new InputChrome(true);
    labelled->setPlaceholder(QStringLiteral("例如 weibo.com"));
    box->contentLayout()->addWidget(labelled);
    auto* bare = stage.put(new InputChrome, QPoint(20, 120));
    bare->setPlaceholder(QStringLiteral("搜索…"));
    test::settle(&stage);

    // The interface is fetched once and read again after each change, so the texts must be looked
    // up when asked for, not fixed when it was made.
    QAccessibleInterface* named = QAccessible::queryAccessibleInterface(labelled->lineEdit());
    EXPECT_EQ(named->text(QAccessible::Name), QStringLiteral("网址 / 域名 / 关键字"));
    EXPECT_EQ(named->text(QAccessible::Description), QStringLiteral("例如 weibo.com"));
    box->setLabel(QStringLiteral("应用名称"));
    EXPECT_EQ(named->text(QAccessible::Name), QStringLiteral("应用名称"));
    labelled->setPlaceholder(QStringLiteral("例如 微信"));
    // A labelled field keeps its name when the placeholder changes; the description follows
    // instead.
    EXPECT_EQ(named->text(QAccessible::Name), QStringLiteral("应用名称"));
    EXPECT_EQ(named->text(QAccessible::Description), QStringLiteral("例如 微信"));

    QAccessibleInterface* unlabelled = QAccessible::queryAccessibleInterface(bare->lineEdit());
    // With no field box around it the field has no label, so the placeholder serves as the name.
    EXPECT_EQ(unlabelled->text(QAccessible::Name), QStringLiteral("搜索…"));
}

TEST(KitToast, IsANotificationNamedByItsMessage)
{
    KeyboardStage stage;
    auto* toast = new ToastView(QString(), &stage);
    toast->setMessage(QStringLiteral("已添加 weibo.com"));
    toast->show();
    toast->announce();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(toast);
    EXPECT_EQ(iface->role(), QAccessible::Notification);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("已添加 weibo.com"));
    // The name follows the message at once, through the interface obtained earlier and without
    // another announce().
    toast->setMessage(QStringLiteral("已保存"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("已保存"));
}

} // namespace
} // namespace tolvane
