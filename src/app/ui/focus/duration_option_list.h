#pragma once

#include "ui/kit/kit_button.h"

#include <optional>
#include <vector>

#include <QWidget>

namespace tolvane {

class IconButton;
class NumberField;
class TextButton;
class TextLabel;
class FlowLayout;

// One preset chip: the minutes (or, while editing, a number field), the unit, an edit and a remove button.
// A click on the chip outside its buttons asks to select it. It only shows what its owner passes.
class DurationOption : public KitButton {
    Q_OBJECT
public:
    explicit DurationOption(QWidget* parent = nullptr);

    void display(qint64 value, bool selected, bool editing);
    qint64 value() const { return m_value; }
    bool isSelected() const { return m_selected; }
    bool isEditing() const { return m_field != nullptr; }
    NumberField* field() const { return m_field; }
    IconButton* editButton() const { return m_edit; }
    IconButton* removeButton() const { return m_remove; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString visibleText() const override;
    // One of the list's options to choose from.
    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }

Q_SIGNALS:
    void toggleEditRequested();
    void edited(qint64 minutes);
    void removeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_value = 0;
    bool m_selected = false;
    TextLabel* m_number;
    NumberField* m_field = nullptr;
    IconButton* m_edit;
    IconButton* m_remove;
};

// The editable list of duration presets: chips by position in a flow that wraps at the list's width, and an
// add button while fewer than five exist. It reports selections, edit toggles, edits, removals and additions
// by position; its owner decides what they change. From the keyboard the chips are one choice: one Tab stop,
// the arrows choosing the chip before or after (wrapping); their edit and remove buttons are reached by Tab.
class DurationOptionList : public QWidget {
    Q_OBJECT
public:
    explicit DurationOptionList(bool stretchesAddButton = false, QWidget* parent = nullptr);

    // Chips are reconciled by position, so an editing chip keeps its field (and its focus) across updates.
    void display(const std::vector<qint64>& values, qint64 selected, std::optional<qsizetype> editingIndex);
    QList<DurationOption*> options() const { return m_options; }
    TextButton* addButton() const { return m_add; }

Q_SIGNALS:
    void selectRequested(qsizetype index);
    void toggleEditRequested(qsizetype index);
    void edited(qsizetype index, qint64 minutes);
    void removeRequested(qsizetype index);
    void addRequested();

private:
    DurationOption* makeOption();
    void placeTabStop();
    void step(qsizetype from, int by);

    QWidget* m_chips;
    FlowLayout* m_flow;
    QList<DurationOption*> m_options;
    QWidget* m_addRow;
    TextButton* m_add;
    // The chip whose remove button is being pressed, for the display its removal brings.
    std::optional<qsizetype> m_removing;
};

} // namespace tolvane
