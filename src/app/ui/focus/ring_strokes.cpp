#include "ui/focus/ring_strokes.h"

#include "ui/kit/metrics.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace tolvane::RingStrokes {
namespace {

// Beyond the quarter's own square: half the stroke, its square cap and the antialiased edge.
constexpr int strokeMargin = Metrics::ringStroke / 2 + Metrics::ringStroke / 2 + 2;

// The square one quarter of the circle lies in, the first from the top to the right, then clockwise.
QRect quarterBox(int side, int quarter)
{
    const int centre = side / 2;
    const int r = Metrics::ringRadius;
    const bool right = quarter == 0 || quarter == 1;
    const bool below = quarter == 1 || quarter == 2;
    const int left = right ? centre : centre - r;
    const int top = below ? centre : centre - r;
    return QRect(left, top, r, r).adjusted(-strokeMargin, -strokeMargin, strokeMargin, strokeMargin);
}

} // namespace

void stroke(QPainter& painter, int side, const QColor& color, int span)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(0, 0, side, side).center();
    const qreal r = Metrics::ringRadius;
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    painter.setBrush(Qt::NoBrush);
    if (span < 0) {
        painter.setPen(QPen(color, Metrics::ringStroke));
        painter.drawEllipse(circle);
        return;
    }
    painter.setPen(QPen(color, Metrics::ringStroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree.
    painter.drawArc(circle, 90 * 16, -span);
}

QImage layer(int side, qreal ratio, const QColor& color, int span)
{
    QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    stroke(painter, side, color, span);
    return image;
}

// Qt builds an arc from a curve per quarter of the circle, split at the axes; the quarters the shorter
// arc fills whole are the same curves in both, and so are their pixels.
QRegion arcChangeArea(int side, int from, int to)
{
    const int shorter = std::max(0, std::min(from, to));
    const int longer = std::max(from, to);
    const int first = std::min(3, shorter / quarterSpan);
    const int last = std::clamp((longer - 1) / quarterSpan, first, 3);
    QRegion area;
    for (int quarter = first; quarter <= last; ++quarter)
        area += quarterBox(side, quarter);
    return area & QRect(0, 0, side, side);
}

void advance(QImage& layer, int side, const QColor& color, int from, int to)
{
    const QRegion area = arcChangeArea(side, from, to);
    QPainter painter(&layer);
    painter.setClipRegion(area);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area.boundingRect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    stroke(painter, side, color, to);
}

} // namespace tolvane::RingStrokes
