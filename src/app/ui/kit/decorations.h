#pragma once

#include "ui/kit/palette.h"

#include <optional>

#include <QRectF>

class QPainter;

namespace tolvane::Decorations {

// `rect` filled with `fill` and outlined 1 px (`outlineWidth`) inside its edge in `outline`, corners of `radius`;
// a fully transparent fill or outline is left out.
void paintBox(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& outline, qreal radius,
              qreal outlineWidth = 1);
// A 4 px ring in `accent` at 28 % around `rect`, corners of `radius`.
void paintFocusRing(QPainter& painter, const QRectF& rect, const Palette& palette, qreal radius = 4);
// A 1 px outline of `rect` in `color`, or in the palette's `border` when none is given.
void paintHairlineBorder(QPainter& painter, const QRectF& rect, const Palette& palette,
                         const std::optional<QColor>& color = std::nullopt, qreal radius = 4);

} // namespace tolvane::Decorations
