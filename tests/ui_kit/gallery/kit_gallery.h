#pragma once

#include "model/enums.h"

class QWidget;

namespace tolvane::test {

// Every kit component in every state that matters, on one page coloured by `theme`. The caller owns the page.
QWidget* buildKitGallery(AppTheme theme);
// A window-sized scene with a drawer (or a dialog) presented over a screen-like background.
QWidget* buildModalScene(AppTheme theme, bool drawer);

} // namespace tolvane::test
