#pragma once

#include "ui/kit/pooled_list.h"

#include <QPointer>

class QWidget;

namespace tolvane {

// Where a drawer, a dialog or the wall gives the focus back when it closes. A control in a row of a
// PooledList is remembered as its row's key and its name, never as the widget: while the layer is open
// the list scrolls, and the widget may show another rule by the time the focus comes back.
class FocusReturn {
public:
    FocusReturn() = default;
    // The place of `control`; none for null.
    static FocusReturn of(QWidget* control);

    bool isNull() const;
    explicit operator bool() const { return !isNull(); }
    // Whether the place lies inside `widget`.
    bool isInside(const QWidget* widget) const;
    // The control to focus now. A list's row is built and placed first; when the rule has gone, the row now
    // in its place stands for it (the list itself when it has no row left). It may no longer take the focus.
    QWidget* control() const;
    // Why the focus comes back: into a list as from the keyboard, with the focus ring.
    Qt::FocusReason reason() const;

private:
    QPointer<QWidget> m_control;
    QPointer<PooledList> m_list;
    PooledList::Place m_place;
};

} // namespace tolvane
