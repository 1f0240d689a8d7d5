#pragma once

class QWidget;

namespace tolvane {

// Whether an ancestor of `widget` is deleting its children (their places in its list are null by then): the
// window is going, so nothing may be built, shown or focused in it.
bool inTeardown(const QWidget* widget);

} // namespace tolvane
