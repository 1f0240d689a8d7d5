#pragma once

#include "ui/kit/icon_id.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/motion_value.h"

#include <optional>

namespace tolvane {

// The selectable chip: an optional 12 px icon and the title, 28 px high; filled in `accent` when selected,
// outlined otherwise, with a hover look while enabled. A click emits clicked() and changes nothing by itself.
// Disabled, it ignores clicks and is drawn at half opacity.
//
// What a screen reader hears follows what the chip chooses. One of many (the default) is a radio button: the
// one-of-many chips sharing a parent form a group, as Qt's auto-exclusive buttons do, that is one stop of the
// Tab chain (the selected chip, else the first) where Left/Right or Up/Down click the previous or next chip,
// wrapping, and the focus follows once the owner has selected it. Several of many is a check box, each one a
// Tab stop. An action chip (an "add" chip) is a plain button without a selection.
class Chip : public KitButton {
    Q_OBJECT
public:
    enum class Choice { OneOfMany, SeveralOfMany, Action };

    explicit Chip(const QString& title, std::optional<IconID> icon = std::nullopt, bool selected = false,
                  QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    std::optional<IconID> icon() const { return m_icon; }
    void setIcon(std::optional<IconID> icon);
    bool isSelected() const { return m_selected; }
    // Shows the new selection, animated.
    void setSelected(bool selected);
    Choice choice() const { return m_choice; }
    void setChoice(Choice choice);
    // The visible one-of-many chips of this chip's group in their parent's order; empty unless it is one.
    QList<Chip*> group() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString visibleText() const override { return m_title; }
    QAccessible::Role accessibleRole() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hoverChanged() override;

private:
    void step(int by);
    void placeGroupTabStop();

    QString m_title;
    std::optional<IconID> m_icon;
    bool m_selected;
    Choice m_choice = Choice::OneOfMany;
    MotionValue* m_selection;
    MotionValue* m_hot;
};

} // namespace tolvane
