#pragma once

#include "ui/kit/palette.h"

#include <QColor>
#include <QFont>

class QPainter;
class QRectF;

namespace tolvane {

enum class ButtonTone { Primary, Secondary, Ghost, Danger };

// The shared look of the kit's text buttons, per tone and size.
namespace ToneStyle {

struct Colors {
    QColor text;
    QColor background; // transparent for ghost and danger
    QColor pressedBackground;
    bool bordered = true; // 1 px in `border`; primary has none
};

Colors colors(ButtonTone tone, const Palette& palette);
int height(bool small);
int horizontalPadding(bool small);
const QFont& font(bool small);
// Background and outline of a button in `rect`; `pressed` runs from 0 (released) to 1 (pressed).
void paintFrame(QPainter& painter, const QRectF& rect, ButtonTone tone, const Palette& palette, qreal pressed);

} // namespace ToneStyle
} // namespace tolvane
