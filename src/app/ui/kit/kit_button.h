#pragma once

#include <QAbstractButton>
#include <QAccessible>

#include "ui/kit/kit_accessibility.h"

namespace tolvane {

// The base of every clickable kit control. A kit control is controlled: a click emits clicked() (or the
// control's request signal) and changes nothing by itself, checkable or not; the owner passes the new state
// back. It takes no keyboard focus, tracks hover through enter and leave events, and tells the accessibility
// layer its role, name (accessibleName(), else its visible text, else toolTip()) and checked or mixed state; the
// accessible press action clicks it.
class KitButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitButton(QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }
    // The pointer is over an enabled control.
    bool isHot() const { return m_hovering && isEnabled(); }

    virtual QAccessible::Role accessibleRole() const;
    virtual void addAccessibleState(QAccessible::State& state) const;
    QString accessibleText() const;
    // The text the control shows, its accessible name unless one is set. Kit controls keep their texts
    // themselves and never pass them to setText(), so a "&" in a user's text is never read as a mnemonic.
    virtual QString visibleText() const { return {}; }

protected:
    void nextCheckState() override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Called after the hover flag changed.
    virtual void hoverChanged() {}

private:
    bool m_hovering = false;
};

} // namespace tolvane
