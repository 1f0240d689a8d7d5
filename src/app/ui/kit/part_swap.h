#pragma once

#include <QList>
#include <utility>

class QWidget;

namespace tolvane {

// Swaps the parts of a panel (a mode's card for another's, one tab's fields for the other's) without losing
// the keyboard focus to the rest of the window: Qt hands the focus of a control that hides to the next one
// of its own chain, which may lie anywhere (the title bar's theme toggle, a drawer's 取消).
namespace PartSwap {

// Shows or hides each part of `panel` as `parts` say. When the focus is in a part that hides, it moves first
// to the first control of a part that shows anew, else to the panel's control nearest to where it was.
void apply(QWidget* panel, const QList<std::pair<QWidget*, bool>>& parts);

} // namespace PartSwap
} // namespace tolvane
