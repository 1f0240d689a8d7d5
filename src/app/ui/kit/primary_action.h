#pragma once

class QAbstractButton;
class QWidget;

namespace tolvane {

// The button a part of the window is for (a drawer's 添加, its 保存): Return on a check box or a switch
// inside that part presses it, as Return in a field does, and leaves the box as it was; Space still turns
// the box on and off. Without a primary action around it, Return turns the box over.
namespace PrimaryAction {

// Makes `button` the primary action of `holder` and everything inside it; null takes it away.
void set(QWidget* holder, QAbstractButton* button);
// The primary action of the nearest holder around `widget` (`widget` itself included), or null.
QAbstractButton* of(const QWidget* widget);

} // namespace PrimaryAction
} // namespace tolvane
