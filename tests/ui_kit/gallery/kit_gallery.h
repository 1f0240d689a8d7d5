#pragma once

#include "model/enums.h"

class QImage;
class QWidget;

namespace tolvane::test {

// Every kit component in every state that matters, on one page coloured by `theme`. The caller owns the page.
QWidget* buildKitGallery(AppTheme theme);
// A window-sized scene with a drawer (or a dialog) presented over a screen-like background.
QWidget* buildModalScene(AppTheme theme, bool drawer);
// One line per control kind, each with that control focused by the Tab key: the kit's focus ring on every
// kind (a text input shows its accent border instead).
QImage renderFocusSheet(AppTheme theme);

} // namespace tolvane::test
