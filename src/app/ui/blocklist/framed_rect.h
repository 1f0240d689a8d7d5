#pragma once

#include "ui/kit/metrics.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace tolvane::FramedRect {

// A rounded rectangle filled with `fill` and outlined 1 px in `stroke`, the line inside `rect`: the
// frame of the blocklist's boxes (search field, suggestion list, chips, banners, dialogs).
void paint(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& stroke,
           qreal radius = Metrics::radiusSm);

} // namespace tolvane::FramedRect
