/*
 * Appends arcs, circles, rectangles and polylines to a caller's path. The arc continues from the
 * current position, so callers must first bring the path to the arc's start; the other shapes
 * begin their own subpaths.
 */
#include "ui/kit/icon_path.h"

#include <cmath>
#include <numbers>

namespace tolvane::IconPath {

void addArc(QPainterPath& path, QPointF center, qreal radius, qreal startAngle, qreal sweep)
{
    if (!(radius > 0) || !(std::abs(sweep) > 1e-9))
        return;
    // A half turn gives ceil(π / (π / 2)) = 2 segments of a quarter turn each.
    const int segments = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2))));
    const qreal step = sweep / segments;
    // Length of the Bézier handles: for a quarter turn of radius 8 about 0.552 · 8 = 4.42. A
    // negative step makes it negative, which turns the handles round for counter-clockwise arcs.
    const qreal k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    qreal a0 = startAngle;
    QPointF p0 = center + radius * QPointF(std::cos(a0), std::sin(a0));
    for (int i = 0; i < segments; ++i) {
        const qreal a1 = a0 + step;
        const QPointF p1 = center + radius * QPointF(std::cos(a1), std::sin(a1));
        path.cubicTo(p0 + k * QPointF(-std::sin(a0), std::cos(a0)), p1 - k * QPointF(-std::sin(a1), std::cos(a1)), p1);
        p0 = p1;
        a0 = a1;
    }
}

void addCircle(QPainterPath& path, qreal cx, qreal cy, qreal r)
{
    path.addEllipse(QRectF(cx - r, cy - r, 2 * r, 2 * r));
}

void addRoundedRect(QPainterPath& path, qreal x, qreal y, qreal width, qreal height, qreal rx)
{
    path.addRoundedRect(QRectF(x, y, width, height), rx, rx);
}

void addPolyline(QPainterPath& path, const QList<QPointF>& points, bool closed)
{
    if (points.isEmpty())
        return;
    // The move keeps consecutive polylines from being joined by a line.
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    if (closed)
        path.closeSubpath();
}

void addStrokes(QPainterPath& path, const QList<QList<QPointF>>& polylines)
{
    for (const QList<QPointF>& points : polylines)
        addPolyline(path, points, false);
}

} // namespace tolvane::IconPath
