/*
 * Paints the boxes, outlines and focus rings that controls share. Each painting function leaves
 * the painter's pen, brush and hints as it found them, while an opacity set by the caller still
 * applies.
 */
#include "ui/kit/decorations.h"

#include "ui/kit/color.h"

#include <QPainter>

namespace tolvane::Decorations {

void paintFocusRing(QPainter& painter, const QRectF& control, const Palette& palette, qreal radius)
{
    // A pen is centred on its path, so the path lies 2 + 1 = 3 px out and the line covers 2 to 4
    // px outside the control. The radius grows by the same 3 px to keep the corners concentric.
    const qreal out = focusRingGap + focusRingWidth / 2.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focusRingColor(palette), focusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(control.adjusted(-out, -out, out, out), radius + out, radius + out);
    painter.restore();
}

QColor focusRingColor(const Palette& palette)
{
    return palette.accentActive();
}

void paintBox(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& outline, qreal radius,
              qreal outlineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill.isValid() && fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, radius, radius);
    }
    if (outline.isValid() && outline.alpha() > 0 && outlineWidth > 0) {
        // The line lies inside the edge, so a 1 px outline covers whole pixels.
        const qreal half = outlineWidth / 2;
        // The corner shrinks with the inset, from 4 to 3.5 for a 1 px line; the floor keeps a
        // radius below half the line from going negative.
        const qreal inner = std::max<qreal>(0, radius - half);
        painter.setPen(QPen(outline, outlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), inner, inner);
    }
    painter.restore();
}

void paintHairlineBorder(QPainter& painter, const QRectF& rect, const Palette& palette,
                         const std::optional<QColor>& color, qreal radius)
{
    // The invalid fill makes paintBox() skip the filling and draw the outline alone.
    paintBox(painter, rect, QColor(), color.value_or(palette.border), radius);
}

} // namespace tolvane::Decorations
