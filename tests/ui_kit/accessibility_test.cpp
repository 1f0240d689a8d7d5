/*
 * Checks what assistive tools learn from the kit's widgets and what they can do to them. Most
 * tests put a widget on a stage, read its role, name, description and state through Qt's
 * accessibility interface, and compare them with the widget's own state. Actions go the same way:
 * a press or an edit is made through the interface, and a signal spy or the line edit shows what
 * came of it. The interfaces report live state, so a test may change a widget and read the same
 * interface again. The later tests cover the text interface of input fields: runs, selection,
 * passwords, edits and character positions.
 */
#include "support/qt_printers.h"
#include "ui/kit/checkbox.h"
#include "ui/kit/chip.h"
#include "ui/kit/drawer_chrome.h"
#include "ui/kit/field_box.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/input_chrome.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/settings_row.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui_kit/gallery/kit_gallery.h"
#include "ui_support/accessibility_walk.h"
#include "ui_support/stage.h"
#include "ui_support/widget_probe.h"

#include <memory>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// Qt owns the returned interface and keeps it as long as the widget lives, so callers must not
// delete it. It may be null when Qt has none for the widget.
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
        // Guards the check below: if the walk found hardly any controls, there would be no unnamed
        // ones either, and the test would pass without having looked at anything.
        EXPECT_GT(interactive, 60);
        for (const test::AccessibleItem& item : test::unnamedInteractive(gallery.get()))
            ADD_FAILURE() << test::describe(item).toStdString();
    }
}

TEST(Accessibility, TheModalScenesHaveNoUnnamedInteractiveControl)
{
    // The two scenes are the one with a drawer and the one without.
    for (bool drawer : {true, false}) {
        std::unique_ptr<QWidget> scene(test::buildModalScene(AppTheme::Light, drawer));
        scene->show();
        test::settle(scene.get());
        // An empty tree would have no unnamed controls and make the loop below pass for nothing.
        EXPECT_FALSE(test::accessibleTree(scene.get()).isEmpty());
        for (const test::AccessibleItem& item : test::unnamedInteractive(scene.get()))
            ADD_FAILURE() << test::describe(item).toStdString();
    }
}

// Qt reports a widget focused while its focus proxy holds the focus; only the field itself may say so, not the
// frame drawn around it nor a drawer or row standing for it, so a tool taking the first focused object finds
// the field.
TEST(Accessibility, OnlyTheFieldHoldingTheFocusSaysItIsFocused)
{
    test::Stage stage(AppTheme::Light, QSize(420, 260));
    auto* box = stage.put(new FieldBox(QStringLiteral("标题")), QPoint(20, 20), QSize(300, 70));
    auto* field = new InputChrome;
    box->contentLayout()->addWidget(field);
    // The proxies form a chain: focus given to the box goes to the InputChrome and from there to
    // its line edit.
    box->setFocusProxy(field); // a widget of a class of our own standing for the field, as a search box does
    // A plain QWidget with no accessibility code of its own also points to the first field, so the
    // rule has to hold for widgets that know nothing of it.
    auto* standIn = stage.put(new QWidget, QPoint(20, 120), QSize(300, 40));
    standIn->setFocusProxy(field);
    auto* layer = stage.put(new DrawerChrome(QStringLiteral("添加规则")), QPoint(20, 170), QSize(300, 80));
    auto* drawerField = new InputChrome;
    layer->contentLayout()->addWidget(drawerField);
    layer->setFocusProxy(drawerField);
    // A widget holds the focus only while its window is active; without the wait, focusWidget
    // below could still be null.
    stage.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stage));
    for (QWidget* target : {static_cast<QWidget*>(box), standIn, static_cast<QWidget*>(layer)}) {
        target->setFocus(Qt::TabFocusReason);
        QWidget* holder = QApplication::focusWidget();
        ASSERT_TRUE(holder == field->lineEdit() || holder == drawerField->lineEdit());
        // Collects every object in the whole stage that claims the focus. Exactly one may do so,
        // and the check on the holder then proves that it is the line edit.
        QStringList focused;
        for (const test::AccessibleItem& item : test::accessibleTree(&stage)) {
            if (item.state.focused)
                focused << test::describe(item);
        }
        ASSERT_EQ(focused.size(), 1) << focused.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(holder)->state().focused);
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
    // The press only asks for a change. One signal carries the wanted value, false, while the
    // switch stays on until its owner calls setOn.
    ASSERT_TRUE(test::pressThroughAccessibility(toggle));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked.at(0).at(0).toBool());
    EXPECT_TRUE(toggle->isOn());
    toggle->setOn(false);
    // The interface fetched before the change must already give the new state, not one remembered
    // from when it was made.
    EXPECT_FALSE(iface->state().checked);
}

TEST(Accessibility, ADisabledControlSaysSoAndOffersNoAction)
{
    test::Stage stage;
    auto* toggle = stage.put(new ToggleSwitch(false));
    toggle->setEnabled(false);
    EXPECT_TRUE(accessible(toggle)->state().disabled);
    QSignalSpy asked(toggle, &ToggleSwitch::changeRequested);
    // The helper returns false when the control offers no press, and the empty spy confirms that
    // nothing was requested behind its back.
    EXPECT_FALSE(test::pressThroughAccessibility(toggle));
    EXPECT_TRUE(asked.isEmpty());
}

TEST(Accessibility, TheCheckboxReportsTheMixedState)
{
    test::Stage stage;
    auto* box = stage.put(new Checkbox(Checkbox::State::Partial));
    box->setAccessibleName(QStringLiteral("全选"));
    EXPECT_EQ(accessible(box)->role(), QAccessible::CheckBox);
    // Partial is reported as mixed and not as checked as well; the two flags exclude each other
    // here, and setting On swaps them.
    EXPECT_TRUE(accessible(box)->state().checkStateMixed);
    EXPECT_FALSE(accessible(box)->state().checked);
    box->setState(Checkbox::State::On);
    EXPECT_TRUE(accessible(box)->state().checked);
    EXPECT_FALSE(accessible(box)->state().checkStateMixed);
    QSignalSpy clicked(box, &QAbstractButton::clicked);
    // A press from assistive tools must reach the same clicked signal as the mouse, and only once.
    ASSERT_TRUE(test::pressThroughAccessibility(box));
    EXPECT_EQ(clicked.size(), 1);
}

TEST(Accessibility, SegmentsAreRadioButtonsNamedByTheirLabels)
{
    test::Stage stage;
    // Each segment is a key with its label, and the last argument selects by key. The label
    // becomes the accessible name, whereas the request further down carries the key dark.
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
    // A chip whose choice is not set is heard as a radio button, and the true passed here makes it
    // checked.
    auto* chip = stage.put(new Chip(QStringLiteral("25 分钟"), std::nullopt, true), QPoint(20, 80));
    EXPECT_EQ(accessible(text)->role(), QAccessible::Button);
    EXPECT_EQ(accessible(text)->text(QAccessible::Name), QStringLiteral("开始专注"));
    // An icon alone gives a screen reader nothing to say. The name follows the tooltip as soon as
    // one is set, so an icon button without either stays unnamed.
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
    // The chip starts selected in each case. An Action chip has no checked state to report, so
    // checkable also serves as the expected value of checked.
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
        // The state flags are bit-fields of a wider integer; bool() brings both sides to one type.
        EXPECT_EQ(bool(iface->state().checkable), c.checkable) << int(c.role);
        EXPECT_EQ(bool(iface->state().checked), c.checkable) << int(c.role);
        // The change goes through the button's checked state: Qt reports it to a screen reader with toggled().
        QSignalSpy toggled(chip, &QAbstractButton::toggled);
        chip->setSelected(false);
        EXPECT_FALSE(iface->state().checked);
        EXPECT_EQ(toggled.size(), c.checkable ? 1 : 0) << int(c.role);
        // Repeating the same value must stay silent, so the count remains at 1 for a checkable
        // chip and at 0 for an action.
        chip->setSelected(false);
        EXPECT_EQ(toggled.size(), c.checkable ? 1 : 0) << "an unchanged selection was announced";
    }
}

TEST(Accessibility, AnInertSettingsRowLeavesItsNameToItsSwitch)
{
    test::Stage stage;
    auto* row = stage.put(new SettingsRow(QStringLiteral("反悔保护")), QPoint(0, 0), QSize(400, 49));
    // The switch gets no accessible name of its own; being added to the row is what names it.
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
    // A label in the content must not be taken for the drawer's description, whether the drawer
    // has a subtitle or not.
    auto* hint = new QLabel(QStringLiteral("开启后开始 60 秒内无法终止"));
    drawer->contentLayout()->addWidget(hint);
    EXPECT_EQ(drawer->accessibleDescription(), QStringLiteral("到点自动开始专注"));
    // The description has to follow the subtitle at run time: removing it leaves an empty
    // description instead of the old text or the hint inside.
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
    // The drawer holds four kinds of content: a row explaining a switch, a clickable row, a field
    // with placeholder and hint, and a row with no control. The descriptions must equal the given
    // texts, inner spaces included.
    auto* drawer = stage.put(new DrawerChrome(QStringLiteral("添加定时"), QStringLiteral("到点自动开始专注 每 天")));
    auto* row = new SettingsRow(QStringLiteral("反悔保护"), QStringLiteral("开启后开始 60 秒内无法终止"));
    auto* toggle = new ToggleSwitch(false);
    row->addTrailing(toggle);
    drawer->contentLayout()->addWidget(row);
    auto* clickable = new SettingsRow(QStringLiteral("全选"), QStringLiteral("勾选 该类 全部域名"));
    // A clickable row is itself the control, so its subtitle becomes its own description and not
    // that of a child.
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
    // The field joins its placeholder and the box's hint with a middle dot. Once the hint is
    // removed further down, the placeholder must stand alone, without a leftover separator.
    EXPECT_EQ(accessible(field->lineEdit())->text(QAccessible::Description),
              QStringLiteral("例如 weibo.com · 自动识别：含 * 按通配"));
    // Shown as before.
    EXPECT_TRUE(row->subtitleLabel()->isVisible());
    EXPECT_TRUE(box->hintLabel()->isVisible());

    // Changes made after the widgets were put together must reach the controls too, since a
    // subtitle may depend on the state of its switch.
    row->setSubtitle(QStringLiteral("关闭后 可随时 终止"));
    box->setHint(std::nullopt);
    EXPECT_EQ(accessible(toggle)->text(QAccessible::Description), QStringLiteral("关闭后 可随时 终止"));
    EXPECT_EQ(accessible(field->lineEdit())->text(QAccessible::Description), QStringLiteral("例如 weibo.com"));
    // Removing the subtitle clears the switch's description, and the list of loose labels must
    // stay as it was, with no emptied label turning up in it.
    row->setSubtitle(std::nullopt);
    EXPECT_TRUE(accessible(toggle)->text(QAccessible::Description).isEmpty());
    EXPECT_EQ(test::looseLabels(drawer), QStringList{QStringLiteral("1.0 · 本地 构建")});
}

TEST(Accessibility, AClickableSettingsRowIsAButton)
{
    test::Stage stage;
    auto* row = stage.put(new SettingsRow(QStringLiteral("社交媒体")), QPoint(0, 0), QSize(400, 49));
    // Until it is made clickable the row only groups its content and offers no press; setClickable
    // changes both on a widget that already exists.
    EXPECT_EQ(accessible(row)->role(), QAccessible::Grouping);
    EXPECT_FALSE(test::pressThroughAccessibility(row));
    row->setClickable(true);
    EXPECT_EQ(accessible(row)->role(), QAccessible::Button);
    EXPECT_EQ(accessible(row)->text(QAccessible::Name), QStringLiteral("社交媒体"));
    QSignalSpy clicked(row, &SettingsRow::clicked);
    ASSERT_TRUE(test::pressThroughAccessibility(row));
    EXPECT_EQ(clicked.size(), 1);
}

// Orca speaks a field's text run by run of attributes: the whole text is one run, at every offset, or the
// last character goes unheard ("60" heard as "6").
TEST(Accessibility, AFieldsTextIsOneRunAtEveryOffset)
{
    test::Stage stage;
    auto* field = stage.put(new InputChrome, QPoint(0, 0), QSize(300, 36));
    QAccessibleTextInterface* text = accessible(field->lineEdit())->textInterface();
    ASSERT_NE(text, nullptr);
    for (const QString& value :
         {QStringLiteral("60"), QStringLiteral("15:00"), QStringLiteral("例如 weibo.com"), QString()}) {
        field->setText(value);
        const int count = int(value.size());
        // The offset after the last character is included, as the caret can stand there. For 60,
        // the offsets 0, 1 and 2 all have to give the run from 0 to 2; for the empty text the only
        // offset, 0, gives 0 to 0.
        for (int offset = 0; offset <= count; ++offset) {
            // No expected result is -9, so a call that leaves the outputs untouched is noticed.
            int start = -9;
            int end = -9;
            EXPECT_TRUE(text->attributes(offset, &start, &end).isEmpty());
            EXPECT_EQ(start, 0) << value.toStdString() << " at " << offset;
            EXPECT_EQ(end, count) << value.toStdString() << " at " << offset;
            if (start < end) {
                EXPECT_EQ(text->text(start, end), value);
            }
        }
        // Outside the text there is no run, which is told by -1 for both ends. For 60 these
        // offsets are -1 and 3.
        for (int offset : {-1, count + 1}) {
            int start = -9;
            int end = -9;
            text->attributes(offset, &start, &end);
            EXPECT_EQ(start, -1);
            EXPECT_EQ(end, -1);
        }
    }
}

// What Tab into a field brings (its text selected) is read whole, as Qt reads a field otherwise.
TEST(Accessibility, AFieldTellsItsSelectionCaretAndText)
{
    test::Stage stage;
    auto* field = stage.put(new InputChrome, QPoint(0, 0), QSize(300, 36));
    field->setText(QStringLiteral("15:00"));
    QLineEdit* edit = field->lineEdit();
    QAccessibleInterface* iface = accessible(edit);
    QAccessibleTextInterface* text = iface->textInterface();
    edit->selectAll();
    // Selecting all gives one selection from 0 to 5; the end is exclusive, so it equals the number
    // of characters in 15:00.
    ASSERT_EQ(text->selectionCount(), 1);
    int start = -9;
    int end = -9;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 5));
    EXPECT_EQ(text->text(start, end), QStringLiteral("15:00"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("15:00"));
    EXPECT_EQ(text->characterCount(), 5);
    // A field has a single line, so asking for the line at any offset inside it returns the whole
    // text with the same bounds as the selection.
    EXPECT_EQ(text->textAtOffset(1, QAccessible::LineBoundary, &start, &end), QStringLiteral("15:00"));
    EXPECT_EQ(std::pair(start, end), std::pair(0, 5));
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    // The range from 3 to 5 covers the two characters after the colon, and the change must show in
    // the line edit itself.
    text->setSelection(0, 3, 5);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("00"));
    text->setCursorPosition(2);
    EXPECT_EQ(text->cursorPosition(), 2);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().editable);
    EXPECT_TRUE(iface->state().selectableText);
    EXPECT_FALSE(iface->state().passwordEdit);
}

// A password field tells how long its text is, never the text.
TEST(Accessibility, APasswordFieldTellsNoText)
{
    test::Stage stage;
    auto* field = stage.put(new InputChrome, QPoint(0, 0), QSize(300, 36));
    QLineEdit* edit = field->lineEdit();
    edit->setEchoMode(QLineEdit::Password);
    field->setText(QStringLiteral("right1234"));
    edit->selectAll();
    QAccessibleInterface* iface = accessible(edit);
    QAccessibleTextInterface* text = iface->textInterface();
    EXPECT_TRUE(iface->state().passwordEdit);
    // The value has one asterisk for each of the nine characters, so the length can be heard but
    // not the content.
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("*********"));
    EXPECT_TRUE(text->text(0, 9).isEmpty());
    int start = -9;
    int end = -9;
    // Text can also be asked for around an offset, by character, word or line. Each of these ways
    // has to stay empty, or the password could be read piece by piece.
    for (auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary}) {
        EXPECT_TRUE(text->textAtOffset(0, boundary, &start, &end).isEmpty());
        EXPECT_TRUE(text->textBeforeOffset(5, boundary, &start, &end).isEmpty());
        EXPECT_TRUE(text->textAfterOffset(0, boundary, &start, &end).isEmpty());
    }
    // Character positions are held back as well, because the widths of the characters would hint
    // at which ones they are.
    EXPECT_TRUE(text->characterRect(0).isNull());
    // The run still spans 0 to 9, which tells no more than the length already given by the
    // asterisks.
    text->attributes(3, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 9));
    // With NoEcho the field shows nothing at all, so even the length must no longer be told.
    edit->setEchoMode(QLineEdit::NoEcho);
    EXPECT_TRUE(iface->text(QAccessible::Value).isEmpty());
}

// A screen reader's edits go through as typing would, but not into a read-only field, and a value set whole
// must pass the field's validator.
TEST(Accessibility, AFieldTakesAScreenReadersEditsUnlessReadOnly)
{
    test::Stage stage;
    auto* field = stage.put(new InputChrome, QPoint(0, 0), QSize(300, 36));
    QLineEdit* edit = field->lineEdit();
    field->setText(QStringLiteral("weibo.com"));
    QAccessibleInterface* iface = accessible(edit);
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    // Offsets count characters and ends are exclusive. Inserting m. at 0 moves weibo to 2 up to 7,
    // which is the range replaced next, and deleting 0 to 2 removes the prefix again.
    editable->insertText(0, QStringLiteral("m."));
    EXPECT_EQ(edit->text(), QStringLiteral("m.weibo.com"));
    editable->replaceText(2, 7, QStringLiteral("zhihu"));
    EXPECT_EQ(edit->text(), QStringLiteral("m.zhihu.com"));
    editable->deleteText(0, 2);
    EXPECT_EQ(edit->text(), QStringLiteral("zhihu.com"));
    edit->setReadOnly(true);
    EXPECT_FALSE(iface->state().editable);
    EXPECT_TRUE(iface->state().readOnly);
    // Both ways of changing the text are tried, a partial edit and a whole value. The interface
    // has to refuse them itself, since QLineEdit lets code change a read-only field.
    editable->deleteText(0, 5);
    iface->setText(QAccessible::Value, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("zhihu.com"));

    edit->setReadOnly(false);
    // The edit is the validator's parent and deletes it; setValidator alone does not take
    // ownership.
    edit->setValidator(new QIntValidator(1, 999, edit));
    field->setText(QStringLiteral("60"));
    // The refused value leaves 60 in place instead of clearing the field, while 90 lies within 1
    // to 999 and is taken.
    iface->setText(QAccessible::Value, QStringLiteral("abc"));
    EXPECT_EQ(edit->text(), QStringLiteral("60"));
    iface->setText(QAccessible::Value, QStringLiteral("90"));
    EXPECT_EQ(edit->text(), QStringLiteral("90"));
}

// Writes a rectangle for failure messages, for example (20,30 160x36) for one at 20,30 that is 160
// wide and 36 high.
std::string box(const QRect& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// A magnifier follows the characters where they are drawn: left to right inside the field, the caret's
// character in view when a long text is scrolled.
TEST(Accessibility, AFieldsCharactersLieWhereTheyAreDrawn)
{
    test::Stage stage;
    auto* field = stage.put(new InputChrome, QPoint(20, 30), QSize(160, 36));
    QLineEdit* edit = field->lineEdit();
    field->setText(QStringLiteral("60"));
    // With the caret at the start, nothing is scrolled and both characters of the short text are
    // in view.
    edit->setCursorPosition(0);
    test::settle(&stage);
    QAccessibleTextInterface* text = accessible(edit)->textInterface();
    // Character rectangles are in screen coordinates, so the field's area is mapped to the screen
    // as well. It stays valid for the long text below, because the field is not moved or resized.
    const QRect inside(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    const QRect first = text->characterRect(0);
    const QRect second = text->characterRect(1);
    EXPECT_TRUE(inside.contains(first)) << box(first) << " in " << box(inside);
    EXPECT_TRUE(inside.contains(second)) << box(second) << " in " << box(inside);
    // QRect::right() is the last pixel inside the rectangle, so the next character starts one
    // further on. A difference of one pixel is allowed for rounded glyph widths.
    EXPECT_NEAR(second.left(), first.right() + 1, 1);
    EXPECT_TRUE(text->characterRect(2).isNull());
    // Going back from a point to an offset must agree with the rectangles: the middle of the
    // second character gives offset 1.
    EXPECT_EQ(text->offsetAtPoint(second.center()), 1);

    field->setText(QStringLiteral("a-very-long-keyword-that-does-not-fit-in-the-field.example.com"));
    // Moves the caret to the end without selecting, which scrolls the line edit so that the tail
    // of the text is shown.
    edit->end(false);
    test::settle(&stage);
    const int last = text->characterCount() - 1;
    EXPECT_TRUE(inside.contains(text->characterRect(last))) << box(text->characterRect(last)) << " in " << box(inside);
    // The first character has been scrolled out to the left. Its rectangle must say so and lie
    // outside the field, as it would if the scrolling were taken into account.
    EXPECT_FALSE(inside.contains(text->characterRect(0)));
}

} // namespace
} // namespace tolvane
