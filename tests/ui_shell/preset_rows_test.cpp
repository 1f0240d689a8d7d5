// The rows of length options on 专注 in the real window: all five drawn at any width, one choice for the
// keyboard, and an editor that opens with the focus in it.
#include "keyboard_window.h"
#include "store/state_store.h"
#include "support/qt_printers.h"
#include "ui/focus/duration_option_list.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/number_field.h"
#include "ui/kit/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace tolvane;

namespace {

struct PresetRow {
    const char* name;
    FocusMode mode;
    const char* list;
    std::vector<qint64> FocusConfig::*values;
    qint64 FocusConfig::*chosen;
};

const PresetRow presetRows[] = {
    {"breaks", FocusMode::Pomodoro, "breakPresets", &FocusConfig::pomodoroBreaks, &FocusConfig::pomodoroBreakMinutes},
    {"one-off", FocusMode::Oneoff, "oneoffPresets", &FocusConfig::oneoffPresets, &FocusConfig::oneoffMinutes},
};

std::string describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

class PresetRowsTest : public test::KeyboardWindowTest {
protected:
    DurationOptionList* open(const PresetRow& row, std::vector<qint64> values, qint64 chosen, QSize size)
    {
        AppState state;
        state.focusConfig.mode = row.mode;
        state.focusConfig.*row.values = std::move(values);
        state.focusConfig.*row.chosen = chosen;
        openWindow(std::move(state));
        window->resize(size);
        test::settle(window.get());
        return window->findChild<DurationOptionList*>(QString::fromLatin1(row.list));
    }

    const FocusConfig& cfg() const { return store->state().focusConfig; }

    // The limits' hint below the list, in the same column.
    static TextLabel* hintBelow(DurationOptionList* list)
    {
        for (auto* label : list->parentWidget()->findChildren<TextLabel*>()) {
            if (label->sourceText() == QStringLiteral("最多 5 个选项，至少保留 1 个。"))
                return label;
        }
        return nullptr;
    }
};

// Five options wrap onto a second row where the width runs out, and the card grows to hold them: each one is
// inside its list, clear of the others and above the hint, and a click chooses it. At the narrowest window and
// a wide one, in both rows.
TEST_F(PresetRowsTest, FiveOptionsAreDrawnApartAndChosenByAClick)
{
    for (const PresetRow& row : presetRows) {
        for (const QSize size : {QSize(900, 620), QSize(1400, 900)}) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(size.width()));
            DurationOptionList* list = open(row, {5, 10, 15, 20, 25}, 5, size);
            ASSERT_NE(list, nullptr);
            const QList<DurationOption*> options = list->options();
            ASSERT_EQ(options.size(), 5);
            TextLabel* hint = hintBelow(list);
            ASSERT_NE(hint, nullptr);
            QWidget* column = list->parentWidget();
            const QRect hintFrame(hint->mapTo(column, QPoint(0, 0)), hint->size());
            QList<QRect> frames;
            for (DurationOption* option : options) {
                EXPECT_TRUE(option->isVisible());
                const QRect frame(option->mapTo(column, QPoint(0, 0)), option->size());
                EXPECT_TRUE(QRect(list->mapTo(column, QPoint(0, 0)), list->size()).contains(frame)) << describe(frame);
                EXPECT_LE(frame.bottom(), hintFrame.top())
                    << describe(frame) << " over the hint at " << describe(hintFrame);
                for (const QRect& other : frames)
                    EXPECT_FALSE(frame.intersects(other)) << describe(frame) << " over " << describe(other);
                frames << frame;
            }
            test::click(options[4]);
            test::settle(window.get());
            EXPECT_EQ(cfg().*row.chosen, 25);
            EXPECT_TRUE(list->options()[4]->isSelected());
        }
    }
}

// The options are one choice, like the length chips: one Tab stop, the chosen option; the arrows choose the
// one before or after, wrapping, and never leave the row (the length above keeps its value); on an edit or a
// remove button an arrow does nothing.
TEST_F(PresetRowsTest, ArrowsChooseWithinTheRowAndWrap)
{
    for (const PresetRow& row : presetRows) {
        SCOPED_TRACE(row.name);
        DurationOptionList* list = open(row, {5, 10, 15}, 5, QSize(900, 620));
        ASSERT_NE(list, nullptr);
        const QList<DurationOption*> options = list->options();
        ASSERT_EQ(options.size(), 3);
        EXPECT_EQ(options[0]->focusPolicy(), Qt::TabFocus);
        EXPECT_EQ(options[1]->focusPolicy(), Qt::NoFocus);
        options[0]->setFocus(Qt::TabFocusReason);
        const FocusConfig before = cfg();
        const struct {
            Qt::Key key;
            qsizetype focused;
        } steps[] = {{Qt::Key_Left, 2}, {Qt::Key_Right, 0}, {Qt::Key_Right, 1}, {Qt::Key_Up, 0}, {Qt::Key_Down, 1}};
        for (const auto& step : steps) {
            key(step.key);
            EXPECT_EQ(QApplication::focusWidget(), options[step.focused])
                << nameOf(QApplication::focusWidget()).toStdString();
            EXPECT_EQ(cfg().*row.chosen, (before.*row.values)[size_t(step.focused)]);
            EXPECT_EQ(options[step.focused]->focusPolicy(), Qt::TabFocus);
        }
        EXPECT_EQ(cfg().pomodoroMinutes, before.pomodoroMinutes);
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), options[1]->editButton());
        for (IconButton* button : {options[1]->editButton(), options[2]->removeButton()}) {
            button->setFocus(Qt::TabFocusReason);
            for (Qt::Key arrow : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down})
                key(arrow);
            EXPECT_EQ(QApplication::focusWidget(), button) << nameOf(QApplication::focusWidget()).toStdString();
        }
        EXPECT_EQ(cfg().*row.chosen, 10);
        EXPECT_EQ(cfg().*row.values, before.*row.values);
    }
}

// Space on 编辑 puts the focus into the field at once (a screen reader hears the field as it opens); Return
// keeps the typed length and goes back to 编辑, named by the new length, without choosing the option.
TEST_F(PresetRowsTest, TheEditorTakesTheFocusAsItOpensAndReturnKeepsTheLength)
{
    DurationOptionList* list = open(presetRows[0], {5, 10, 15}, 5, QSize(900, 620));
    ASSERT_NE(list, nullptr);
    IconButton* edit = list->options()[1]->editButton();
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Space);
    NumberField* field = list->options()[1]->field();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->lineEdit()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field->lineEdit());
    test::settle(window.get());
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("12"));
    key(Qt::Key_Return);
    EXPECT_EQ(cfg().pomodoroBreaks, (std::vector<qint64>{5, 12, 15}));
    EXPECT_EQ(cfg().pomodoroBreakMinutes, 5);
    EXPECT_FALSE(list->options()[1]->isEditing());
    ASSERT_EQ(QApplication::focusWidget(), list->options()[1]->editButton());
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("编辑 12 分钟"));
    key(Qt::Key_Up); // nothing steps from the button either
    EXPECT_EQ(cfg().pomodoroBreakMinutes, 5);
}

} // namespace
