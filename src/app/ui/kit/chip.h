#pragma once

#include "ui/kit/icon_id.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/motion_value.h"

#include <optional>

namespace tolvane {

// The selectable chip: an optional 12 px icon and the title, 28 px high; filled in `accent` when selected,
// outlined otherwise, with a hover look while enabled. A click emits clicked() and changes nothing by itself.
// Disabled, it ignores clicks and is drawn at half opacity. Accessible as a button whose checked state is
// the selection.
class Chip : public KitButton {
    Q_OBJECT
public:
    explicit Chip(const QString& title, std::optional<IconID> icon = std::nullopt, bool selected = false,
                  QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    std::optional<IconID> icon() const { return m_icon; }
    void setIcon(std::optional<IconID> icon);
    bool isSelected() const { return m_selected; }
    // Shows the new selection, animated.
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString visibleText() const override { return m_title; }
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void addAccessibleState(QAccessible::State& state) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hoverChanged() override;

private:
    QString m_title;
    std::optional<IconID> m_icon;
    bool m_selected;
    MotionValue* m_selection;
    MotionValue* m_hot;
};

} // namespace tolvane
