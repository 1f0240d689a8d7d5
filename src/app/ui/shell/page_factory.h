#pragma once

#include "model/enums.h"

#include <functional>

#include <QString>

class QWidget;

namespace tolvane {

class StateStore;
class WallPayments;

// The window's main screens, one line each in createScreen(). A screen is a widget over the store that
// finds the window's palette (PaletteContext::of) and modal host (ModalHost::of) through its ancestors.
using ScreenFactory = std::function<QWidget*(ViewID view, StateStore& store, QWidget* parent)>;
QWidget* createScreen(ViewID view, StateStore& store, QWidget* parent);

// The two ways out of the block wall, handled by the window, and where the window settles the wall's
// payments (they outlive the wall).
struct WallActions {
    std::function<void()> close;
    // Takes the blocked target's label (never the reason the user typed).
    std::function<void(const QString& label)> temporaryRelease;
    WallPayments* payments = nullptr;
};

// The content of the block-wall layer, built each time the wall opens and deleted when it closes; it
// renders StateStore::wall() and follows the store while it is shown.
using WallFactory = std::function<QWidget*(StateStore& store, const WallActions& actions, QWidget* parent)>;
QWidget* createWall(StateStore& store, const WallActions& actions, QWidget* parent);

} // namespace tolvane
