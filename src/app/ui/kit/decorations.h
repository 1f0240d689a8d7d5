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
// The keyboard focus ring around a control whose outline is `control` with corners of `radius`: a line of
// focusRingWidth in focusRingColor() that leaves a gap of focusRingGap outside the control, so the ring meets
// only the background around it and stays visible next to a control filled in `accent`.
void paintFocusRing(QPainter& painter, const QRectF& control, const Palette& palette, qreal radius = 4);
inline constexpr int focusRingGap = 2;
inline constexpr int focusRingWidth = 2;
// The accent pressed: the accent itself is too light against white for a ring to stand out at 3:1.
QColor focusRingColor(const Palette& palette);
// A 1 px outline of `rect` in `color`, or in the palette's `border` when none is given.
void paintHairlineBorder(QPainter& painter, const QRectF& rect, const Palette& palette,
                         const std::optional<QColor>& color = std::nullopt, qreal radius = 4);

} // namespace tolvane::Decorations
