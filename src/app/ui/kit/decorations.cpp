#include "ui/kit/decorations.h"

#include "ui/kit/color.h"

#include <QPainter>

namespace tolvane::Decorations {

void paintFocusRing(QPainter& painter, const QRectF& rect, const Palette& palette, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Color::withOpacity(palette.accent, 0.28), 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void paintHairlineBorder(QPainter& painter, const QRectF& rect, const Palette& palette,
                         const std::optional<QColor>& color, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color.value_or(palette.border), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max<qreal>(0, radius - 0.5),
                            std::max<qreal>(0, radius - 0.5));
    painter.restore();
}

} // namespace tolvane::Decorations
