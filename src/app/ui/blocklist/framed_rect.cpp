/*
 * Fills and strokes one rounded path, then gives the painter back in its earlier state.
 */
#include "ui/blocklist/framed_rect.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvane::FramedRect {

void paint(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& stroke, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Moved in by half the pen's width: centred on 0.5, the line covers 0 to 1.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(path);
    painter.restore();
}

} // namespace tolvane::FramedRect
