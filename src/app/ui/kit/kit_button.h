#pragma once

#include <QAbstractButton>
#include <QAccessible>

#include "ui/kit/kit_accessibility.h"

namespace tolvane {

// The base of every clickable kit control. A kit control is controlled: a click emits clicked() (or the
// control's request signal) and changes nothing by itself, checkable or not; the owner passes the new state
// back. It takes the keyboard focus from Tab, never from a mouse click (so a click does not take the focus
// from a field being typed in), shows the kit's focus ring while focused from the keyboard, and is pressed
// by Space or Return (a check box's Return presses the primary action around it, when there is one: see
// PrimaryAction). It tracks hover through enter and leave events, and tells the accessibility layer its
// role, name (accessibleName(), else its visible text, else toolTip()) and checked or mixed state; the
// accessible press action clicks it, except while a layer of the window covers it.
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
    // The corner radius of the control's shape, which the focus ring follows.
    virtual qreal focusRingRadius() const;

Q_SIGNALS:
    // An arrow key on the focused control: -1 for Left or Up, +1 for Right or Down. Only controls of a
    // radio-like group (segments, sidebar entries) listen.
    void stepRequested(int step);

protected:
    // Whether arrow keys ask to move the choice (stepRequested) instead of doing nothing.
    void setStepsByArrows(bool steps) { m_stepsByArrows = steps; }
    void nextCheckState() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Called after the hover flag changed.
    virtual void hoverChanged() {}

private:
    bool m_hovering = false;
    bool m_stepsByArrows = false;
};

} // namespace tolvane
