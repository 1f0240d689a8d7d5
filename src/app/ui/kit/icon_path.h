#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

// Path builders of the icon set, in grid units (24 × 24, y down; angles in radians, positive sweeps clockwise).
namespace tolvane::IconPath {

// Cubic Bézier approximation of a circular arc from the path's current point, at most a quarter turn per segment.
// Adds nothing unless radius > 0 and |sweep| > 1e-9; adds no move or line to the arc's start.
void addArc(QPainterPath& path, QPointF center, qreal radius, qreal startAngle, qreal sweep);
void addCircle(QPainterPath& path, qreal cx, qreal cy, qreal r);
void addRoundedRect(QPainterPath& path, qreal x, qreal y, qreal width, qreal height, qreal rx);
void addPolyline(QPainterPath& path, const QList<QPointF>& points, bool closed = false);
void addStrokes(QPainterPath& path, const QList<QList<QPointF>>& polylines);

} // namespace tolvane::IconPath
