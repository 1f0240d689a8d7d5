#include "ui/kit/kit_button.h"

#include "ui/kit/focus_ring.h"
#include "ui/kit/metrics.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/primary_action.h"

#include <QEnterEvent>
#include <QKeyEvent>

namespace tolvane {
KitButton::KitButton(QWidget* parent)
    : QAbstractButton(parent)
{
    installKitAccessibility();
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

QAccessible::Role KitButton::accessibleRole() const
{
    return isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
}

void KitButton::addAccessibleState(QAccessible::State& state) const
{
    if (isCheckable()) {
        state.checkable = true;
        state.checked = isChecked();
    }
}

QString KitButton::accessibleText() const
{
    if (!accessibleName().isEmpty())
        return accessibleName();
    if (const QString shown = visibleText(); !shown.isEmpty())
        return shown;
    return shownToolTipText(toolTip());
}

qreal KitButton::focusRingRadius() const
{
    return Metrics::radiusSm;
}

void KitButton::nextCheckState()
{
    // Controlled: the owner decides the new state and passes it back.
}

void KitButton::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    FocusRing::focusArrived(this, event->reason(), focusRingRadius());
}

void KitButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    FocusRing::focusLeft(this);
}

void KitButton::keyPressEvent(QKeyEvent* event)
{
    FocusRing::keyPressed(this, focusRingRadius());
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (isEnabled() && !event->isAutoRepeat()) {
            // A box that Space turns on and off passes Return to the action of the part it is in.
            QAbstractButton* primary = accessibleRole() == QAccessible::CheckBox ? PrimaryAction::of(this) : nullptr;
            if (!primary)
                click();
            else if (primary->isEnabled() && primary->isVisible())
                primary->click();
        }
        event->accept();
        return;
    }
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
    if (arrow && event->modifiers() == Qt::NoModifier) {
        // Arrows move a choice within its own group and do nothing elsewhere: moving the focus as Tab does
        // would carry the next arrow into a neighbouring group and change its choice.
        if (m_stepsByArrows)
            Q_EMIT stepRequested(key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KitButton::mousePressEvent(QMouseEvent* event)
{
    FocusRing::pointerPressed(this);
    QAbstractButton::mousePressEvent(event);
}

void KitButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (!m_hovering) {
        m_hovering = true;
        hoverChanged();
        update();
    }
}

void KitButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    if (m_hovering) {
        m_hovering = false;
        hoverChanged();
        update();
    }
}

void KitButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        hoverChanged();
        update();
    }
}

} // namespace tolvane
