#pragma once

#include <QList>
#include <Qt>

class QWidget;

namespace tolvane {

// The Tab order of the window: the controls in reading order, whatever order they were created in. The
// widget tree is walked depth first, each widget's children in the order of its layout (nested layouts
// included; a flow fills rows from the leading edge), then the children outside its layout in stacking
// order. A stop is a visible, enabled widget that takes focus from Tab and has no focus proxy; a widget
// with a proxy stands for the proxy's place. Nothing inside a layer that does not hold the keyboard (a
// drawer or the wall fading out) is a stop.
namespace ReadingOrder {

// Every Tab stop below `root` (root excluded), in reading order.
QList<QWidget*> tabStops(const QWidget* root);
// The stop after (`forward`) or before `current` below `root`, wrapping around; the first (or last) stop
// when `current` is not below `root`; null when `root` has no stop.
QWidget* next(const QWidget* root, const QWidget* current, bool forward);
// Where the focus goes when `place` (hidden, disabled or about to go) can no longer hold it: `place` itself
// while it is a stop, else the first stop after it, else the last stop before it, without wrapping; null
// when `place` is not below `root` or `root` has no stop.
QWidget* nearest(const QWidget* root, const QWidget* place);
// Focuses `widget` and scrolls every scroll area around it so that it is in view (see Reveal); again once
// the events waiting now have run, while the focus is still on it (a panel hidden after the focus was handed
// on moves what is below it).
void focus(QWidget* widget, Qt::FocusReason reason);
// Once the layouts waiting to run have run (a part just shown has its place only then), scrolls every scroll
// area around `part` so that the part is whole in view, or its top when it is taller than the view, and then
// the focused control (with its ring) within it; again once the events waiting now have run, while the
// focus stays where it was (a page takes its new height only then).
void reveal(QWidget* part);

} // namespace ReadingOrder
} // namespace tolvane
