#include "ui/kit/kit_button.h"

#include "ui/kit/plain_tool_tip.h"

#include <QEnterEvent>

namespace tolvane {
KitButton::KitButton(QWidget* parent)
    : QAbstractButton(parent)
{
    installKitAccessibility();
    setFocusPolicy(Qt::NoFocus);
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

void KitButton::nextCheckState()
{
    // Controlled: the owner decides the new state and passes it back.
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
