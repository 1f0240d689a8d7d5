/*
 * Moves the keyboard focus off a list row that is about to go. handOver() finds the row that holds
 * the focus, asks counterpart() for the same-named control in the rows that stay, and passes what
 * it finds to ReadingOrder::focus(), which also scrolls it into view. Nothing is kept between
 * calls.
 */
#include "ui/kit/row_focus.h"

#include "ui/kit/reading_order.h"

#include <algorithm>

#include <QWidget>

namespace tolvane::RowFocus {
namespace {

bool takesFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

QWidget* counterpart(QWidget* row, const QWidget* control)
{
    if (control->objectName().isEmpty())
        return nullptr;
    QWidget* same = row->findChild<QWidget*>(control->objectName());
    return same && takesFocus(same) ? same : nullptr;
}

void handOver(const QList<QWidget*>& before, const QList<QWidget*>& after, QWidget* fallback)
{
    // The window remembers its focus widget even while it is not the active one.
    QWidget* focused = before.isEmpty() ? nullptr : before.front()->window()->focusWidget();
    if (!focused)
        return;
    const auto holds = [focused](const QWidget* row) { return row == focused || row->isAncestorOf(focused); };
    const qsizetype at = std::find_if(before.begin(), before.end(), holds) - before.begin();
    if (at == before.size() || after.contains(before.at(at)))
        return;
    QWidget* target = nullptr;
    // With rows A, B, C, D of which B and C go, focus in B tries D, then A.
    for (qsizetype i = at + 1; !target && i < before.size(); ++i) {
        if (after.contains(before.at(i)))
            target = counterpart(before.at(i), focused);
    }
    for (qsizetype i = at - 1; !target && i >= 0; --i) {
        if (after.contains(before.at(i)))
            target = counterpart(before.at(i), focused);
    }
    if (!target && fallback && takesFocus(fallback))
        target = fallback;
    if (target)
        ReadingOrder::focus(target, Qt::OtherFocusReason);
}

} // namespace tolvane::RowFocus
