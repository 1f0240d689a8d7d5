#pragma once

#include "model/enums.h"
#include "ui/kit/kit_button.h"

#include <map>

#include <QWidget>

namespace tolvane {

class MotionValue;
class StateStore;

// One entry of the sidebar: icon, label and, while its screen is shown, the accent bar and the dot.
class NavItem final : public KitButton {
    Q_OBJECT

public:
    explicit NavItem(ViewID view, QWidget* parent = nullptr);

    ViewID view() const { return m_view; }
    bool isActive() const { return isChecked(); }
    void setActive(bool active);

    QSize sizeHint() const override;
    // One of the screens to choose from, checked while its screen is shown.
    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    QString visibleText() const override { return text(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hoverChanged() override;

private:
    ViewID m_view;
    MotionValue* m_active;
    MotionValue* m_hot;
};

// The navigation column: one entry per screen, the active one following the store's view. From the keyboard
// it is one Tab stop, the active entry; Up/Down (or Left/Right) show the previous or next screen, wrapping.
class Sidebar final : public QWidget {
    Q_OBJECT

public:
    explicit Sidebar(StateStore& store, QWidget* parent = nullptr);

    NavItem* item(ViewID view) const { return m_items.at(view); }
    void refresh();
    // Whether the screen is being switched by the sidebar's own arrow keys, which keep the focus in it.
    bool isStepping() const { return m_stepping; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void stepFrom(NavItem* item, int step);

    StateStore& m_store;
    std::map<ViewID, NavItem*> m_items;
    bool m_stepping = false;
};

} // namespace tolvane
