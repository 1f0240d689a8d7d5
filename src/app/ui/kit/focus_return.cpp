#include "ui/kit/focus_return.h"

#include <QWidget>

namespace tolvane {

FocusReturn FocusReturn::of(QWidget* control)
{
    FocusReturn place;
    for (QWidget* above = control ? control->parentWidget() : nullptr; above; above = above->parentWidget()) {
        if (auto* list = qobject_cast<PooledList*>(above)) {
            if (const std::optional<PooledList::Place> row = list->placeOf(control)) {
                place.m_list = list;
                place.m_place = *row;
                return place;
            }
            break;
        }
    }
    place.m_control = control;
    return place;
}

bool FocusReturn::isNull() const
{
    return !m_control && !m_list;
}

bool FocusReturn::isInside(const QWidget* widget) const
{
    if (!widget)
        return false;
    if (m_list)
        return widget->isAncestorOf(m_list);
    return m_control && widget->isAncestorOf(m_control);
}

QWidget* FocusReturn::control() const
{
    if (!m_list)
        return m_control;
    QWidget* control = m_list->controlAt(m_place);
    return control ? control : m_list.data();
}

Qt::FocusReason FocusReturn::reason() const
{
    // A row's controls take the focus from the keyboard only, so it comes back as from the keyboard, its ring
    // drawn: in a long list, a focus nobody sees is one Space away from deleting a rule out of sight.
    return m_list ? Qt::ShortcutFocusReason : Qt::OtherFocusReason;
}

} // namespace tolvane
