#pragma once

#include <functional>

class QWidget;

namespace tolvane {

// Escape for an inline editor or question (a field that opens in place, the stop question): while the focus
// is in `scope`, a plain Escape calls `close` instead of the window's own Escape (which dismisses a drawer,
// a dialog or the wall).
namespace EscapeKey {

void closes(QWidget* scope, std::function<void()> close);

} // namespace EscapeKey
} // namespace tolvane
