#pragma once

#include <QList>

class QWidget;

namespace tolvane {

// Keeps the keyboard focus in a list whose rows come and go. When the focus is in a row of `before` that is
// not among `after` (a deleted rule, say), it moves to the same control (the child with the same object
// name) of the nearest row after it that stays, else of the nearest one before it, else to `fallback` (the
// list's add button). Call it once the rows that stay are in place and before the ones that go are hidden,
// so the focus never passes through another control on its way.
namespace RowFocus {

void handOver(const QList<QWidget*>& before, const QList<QWidget*>& after, QWidget* fallback);
// The control of `row` that stands where `control` stands in its own row, when it can take the focus.
QWidget* counterpart(QWidget* row, const QWidget* control);

} // namespace RowFocus
} // namespace tolvane
