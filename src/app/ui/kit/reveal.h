#pragma once

class QWidget;

namespace tolvane {

// Scrolling a control into view: the scroll areas around it move just enough that it shows whole, its
// focus ring and a margin around it included, and with it what explains it (the reason or hint line under
// it), as far as the view has room; the control itself always shows.
namespace Reveal {

// Whenever `owner`, or a control inside it, is revealed, `with` (when shown) is revealed along with it:
// the reason under a button, or the owner itself for a field whose hint lies below its input. Null takes
// it away.
void together(QWidget* owner, QWidget* with);
// Scrolls every scroll area around `widget`, the innermost first, so that it shows.
void show(QWidget* widget);

} // namespace Reveal
} // namespace tolvane
