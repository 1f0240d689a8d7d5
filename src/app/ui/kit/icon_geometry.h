#pragma once

#include "ui/kit/icon_id.h"

#include <vector>

#include <QPainterPath>
#include <QRectF>

namespace tolvane {

// One layer of an icon: a path in grid units that is either stroked or filled.
struct IconElement {
    enum class Kind { Stroke, Fill };
    Kind kind = Kind::Stroke;
    QPainterPath path;
};

namespace IconGeometry {

// The layers of an icon in drawing order; the table is built once, on first use.
const std::vector<IconElement>& elements(IconID icon);
// A grid path scaled to the largest centred square that fits `rect`; empty when that square has no size.
QPainterPath fitted(const QPainterPath& gridPath, const QRectF& rect);

} // namespace IconGeometry
} // namespace tolvane
