#pragma once

#include "ui/kit/palette.h"

#include <optional>

#include <QRectF>

class QPainter;

namespace tolvane::Decorations {

// A 4 px ring in `accent` at 28 % around `rect`, corners of `radius`.
void paintFocusRing(QPainter& painter, const QRectF& rect, const Palette& palette, qreal radius = 4);
// A 1 px outline of `rect` in `color`, or in the palette's `border` when none is given.
void paintHairlineBorder(QPainter& painter, const QRectF& rect, const Palette& palette,
                         const std::optional<QColor>& color = std::nullopt, qreal radius = 4);

} // namespace tolvane::Decorations
