#pragma once

namespace tolvane {

// Registers the accessible interfaces of the kit's controls with Qt (roles, names, checked and mixed state,
// the press action); every kit control calls it when it is created. Safe to call more than once.
void installKitAccessibility();

} // namespace tolvane
