#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>

class QPainter;

namespace tolvane::RingStrokes {

// Sixteenths of a degree in a quarter of the circle, the unit Qt draws arcs in.
inline constexpr int quarterSpan = 90 * 16;

// Strokes the ring in a square of `side` pixels: with span -1 the whole circle (the track), else the arc of
// that many sixteenths of a degree from the top, clockwise.
void stroke(QPainter& painter, int side, const QColor& color, int span);

// A transparent layer of `side` pixels at the whole device pixel ratio `ratio` holding that stroke.
QImage layer(int side, qreal ratio, const QColor& color, int span);

// Where the arcs of `from` and `to` sixteenths may differ: the quarters of the circle from the first that
// the shorter arc does not fill to the one the longer arc ends in, with the stroke's width and caps.
QRegion arcChangeArea(int side, int from, int to);

// Turns `layer`, holding the arc of `from`, into the layer of the arc of `to` (both at least 0) by
// stroking again only where the two may differ. The result is the pixels `layer` gives for `to`.
void advance(QImage& layer, int side, const QColor& color, int from, int to);

} // namespace tolvane::RingStrokes
