/*
 * Turns an icon into layers of vector paths on a 24 × 24 grid and maps such a path into a target
 * rectangle. Small factories return builders, closures that append one shape to a path; stroke()
 * and fill() run a builder on a new element and fix how that layer is to be drawn. One switch
 * assembles the layers, and its results are kept in a static table indexed by the icon's enum
 * value. Callers get references into that table and scale the paths when they need them.
 */
#include "ui/kit/icon_geometry.h"

#include "ui/kit/icon_path.h"

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include <QTransform>

namespace tolvane::IconGeometry {
namespace {

using namespace IconPath;
using Builder = std::function<void(QPainterPath&)>;
using P = QPointF;

// Runs the builder on the element's own empty path, so each layer starts without a current
// position left over from another.
IconElement stroke(const Builder& build)
{
    IconElement element{IconElement::Kind::Stroke, {}};
    build(element.path);
    return element;
}

IconElement fill(const Builder& build)
{
    IconElement element{IconElement::Kind::Fill, {}};
    // Winding fill keeps overlapping subpaths of one direction solid, where Qt's default odd-even
    // rule would cut holes into them.
    element.path.setFillRule(Qt::WindingFill);
    build(element.path);
    return element;
}

Builder circle(qreal cx, qreal cy, qreal r)
{
    // Captures by value because the builder runs after this function has returned; references to
    // the parameters would dangle.
    return [=](QPainterPath& p) { addCircle(p, cx, cy, r); };
}

Builder rect(qreal x, qreal y, qreal w, qreal h, qreal rx)
{
    return [=](QPainterPath& p) { addRoundedRect(p, x, y, w, h, rx); };
}

Builder polyline(QList<P> points, bool closed = false)
{
    return [points = std::move(points), closed](QPainterPath& p) { addPolyline(p, points, closed); };
}

Builder strokes(QList<QList<P>> lines)
{
    // The lines share one path, and so one layer, but stay separate open subpaths.
    return [lines = std::move(lines)](QPainterPath& p) { addStrokes(p, lines); };
}

std::vector<IconElement> build(IconID icon)
{
    const double pi = std::numbers::pi;
    // There is no default case, so a compiler that checks switches over enums can point out an
    // icon without a drawing. A value outside the enum falls through to the empty list at the end.
    switch (icon) {
    case IconID::Radar:
        return {stroke(circle(12, 12, 8)), stroke(circle(12, 12, 3.5)),
                stroke(strokes(
                    {{P(12, 1), P(12, 4)}, {P(12, 20), P(12, 23)}, {P(1, 12), P(4, 12)}, {P(20, 12), P(23, 12)}}))};
    case IconID::Blocklist:
        // The diagonal's ends lie 6.4 · √2 ≈ 9.05 units from the centre, just past the ring's
        // radius of 8.5, so the line meets the ring at both ends.
        return {stroke(circle(12, 12, 8.5)), stroke(polyline({P(5.6, 5.6), P(18.4, 18.4)}))};
    case IconID::Focus:
        return {stroke(circle(12, 13.5, 7)), stroke(polyline({P(12, 13.5), P(12, 9.5)})),
                stroke(polyline({P(10, 4), P(14, 4)})), stroke(polyline({P(12, 4), P(12, 6.5)}))};
    case IconID::Stats:
        // The three bars end on the same line, y = 17 (11 + 6, 7 + 10, 14 + 3), 3 units above the
        // baseline at 20. Changing a bar's height means changing its y as well.
        return {stroke(polyline({P(4, 20), P(20, 20)})), stroke(rect(6, 11, 3, 6, 0.5)),
                stroke(rect(10.5, 7, 3, 10, 0.5)), stroke(rect(15, 14, 3, 3, 0.5))};
    case IconID::Settings:
        return {stroke(polyline({P(4, 7), P(20, 7)})),   stroke(circle(9, 7, 2)),
                stroke(polyline({P(4, 12), P(20, 12)})), stroke(circle(15, 12, 2)),
                stroke(polyline({P(4, 17), P(20, 17)})), stroke(circle(8, 17, 2))};
    case IconID::Plus:
        return {stroke(strokes({{P(12, 5), P(12, 19)}, {P(5, 12), P(19, 12)}}))};
    case IconID::Stack:
        return {stroke(polyline({P(12, 3), P(21, 8), P(12, 13), P(3, 8)}, true)),
                stroke(polyline({P(3, 13), P(12, 18), P(21, 13)}))};
    case IconID::Search:
        // The handle's inner end is 5.8 · √2 ≈ 8.2 units from the lens centre, 1.2 outside the
        // radius of 7.
        return {stroke(circle(11, 11, 7)), stroke(polyline({P(20, 20), P(16.8, 16.8)}))};
    case IconID::Close:
        return {stroke(strokes({{P(6, 6), P(18, 18)}, {P(18, 6), P(6, 18)}}))};
    case IconID::Play:
        return {fill(polyline({P(7, 5.5), P(7, 18.5), P(18, 12)}, true))};
    case IconID::Stop:
        return {fill(rect(6.5, 6.5, 11, 11, 1))};
    case IconID::Trash:
        return {stroke(strokes({{P(4, 7), P(20, 7)}, {P(9, 7), P(9, 4), P(15, 4), P(15, 7)}})),
                stroke(strokes(
                    {{P(6, 7), P(7, 19), P(17, 19), P(18, 7)}, {P(10, 11), P(10, 17)}, {P(14, 11), P(14, 17)}}))};
    case IconID::Command:
        return {stroke(rect(4, 4, 16, 16, 3)), stroke(strokes({{P(12, 8), P(12, 16)}, {P(8, 12), P(16, 12)}}))};
    case IconID::Sun:
        return {stroke(circle(12, 12, 4)), stroke(strokes({{P(12, 3), P(12, 5)},
                                                           {P(12, 19), P(12, 21)},
                                                           {P(3, 12), P(5, 12)},
                                                           {P(19, 12), P(21, 12)},
                                                           {P(5.6, 5.6), P(7, 7)},
                                                           {P(17, 17), P(18.4, 18.4)},
                                                           {P(18.4, 5.6), P(17, 7)},
                                                           {P(7, 17), P(5.6, 18.4)}}))};
    case IconID::Moon:
        // The outer arc runs clockwise from about (20, 13) through the bottom and left to about
        // (11, 4). The inner arc, with a negative sweep, runs back to (20, 13), so closing the
        // subpath adds almost no line. The angles and centres depend on each other: change one and
        // the arcs no longer meet.
        return {stroke([](QPainterPath& p) {
            p.moveTo(20, 13);
            addArc(p, P(12, 12), 8, std::atan2(1.0, 8.0), 4.463696);
            addArc(p, P(16.435395, 7.564605), 6.5, std::atan2(4 - 7.564605, 11 - 16.435395), -2.731392);
            p.closeSubpath();
        })};
    case IconID::Calendar:
        return {stroke(rect(3.5, 5, 17, 15, 1.5)),
                stroke(strokes({{P(3.5, 9.5), P(20.5, 9.5)}, {P(8, 3), P(8, 7)}, {P(16, 3), P(16, 7)}}))};
    case IconID::Clock:
        return {stroke(circle(12, 12, 8.5)), stroke(polyline({P(12, 7), P(12, 12), P(15, 14)}))};
    case IconID::Check:
        return {stroke(polyline({P(5, 12.5), P(9.5, 17), P(19, 7)}))};
    case IconID::ChevronRight:
        return {stroke(polyline({P(9, 6), P(15, 12), P(9, 18)}))};
    case IconID::ChevronLeft:
        return {stroke(polyline({P(15, 6), P(9, 12), P(15, 18)}))};
    case IconID::Target:
        return {stroke(circle(12, 12, 8)), stroke(circle(12, 12, 4)), fill(circle(12, 12, 1))};
    case IconID::Edit:
        return {stroke(polyline({P(4, 20), P(20, 20)})),
                stroke(polyline({P(14.5, 4.5), P(19.5, 9.5), P(8, 21), P(3, 21), P(3, 16)}, true))};
    case IconID::Lock:
        // The half turn from angle π goes clockwise over the top, from (8, 7.5) through (12, 3.5)
        // to (16, 7.5), where the right leg begins.
        return {stroke(rect(5, 10.5, 14, 9.5, 1.5)), stroke([pi](QPainterPath& p) {
                    p.moveTo(8, 10.5);
                    p.lineTo(8, 7.5);
                    addArc(p, P(12, 7.5), 4, pi, pi);
                    p.lineTo(16, 10.5);
                })};
    case IconID::Unlock:
        return {stroke(rect(5, 10.5, 14, 9.5, 1.5)), stroke([](QPainterPath& p) {
                    p.moveTo(8, 10.5);
                    p.lineTo(8, 7.5);
                    // The arc starts at the left leg's end, (8, 7.5), and stops near (15.5, 5.7).
                    // No line leads down from there, which leaves the right side open.
                    addArc(p, P(11.997806, 7.632519), 4, std::atan2(7.5 - 7.632519, 8 - 11.997806), 2.60434);
                })};
    case IconID::Wallet:
        return {stroke(rect(3, 6, 18, 14, 2)),
                stroke(strokes({{P(3, 10), P(21, 10)}, {P(15.5, 14.5), P(17.5, 14.5)}}))};
    case IconID::Alert:
        // An element has a single kind, so the filled dot needs a layer apart from the stroked
        // outline and bar.
        return {stroke(polyline({P(12, 3.5), P(21.5, 20), P(2.5, 20)}, true)),
                stroke(polyline({P(12, 9.5), P(12, 14)})), fill(circle(12, 16.8, 0.8))};
    }
    return {};
}

} // namespace

const std::vector<IconElement>& elements(IconID icon)
{
    // The enum value is the array position, which holds only while the cases count up from 0
    // without gaps.
    static const auto table = [] {
        std::array<std::vector<IconElement>, EnumCases<IconID>::values.size()> result;
        for (IconID id : allCases<IconID>())
            result[std::size_t(id)] = build(id);
        return result;
    }();
    static const std::vector<IconElement> none;
    const auto index = std::size_t(icon);
    // The unsigned cast turns a negative value into a huge index, so one comparison covers both
    // ends of the range. Both possible results are static, so the returned reference stays valid
    // after the call.
    return index < table.size() ? table[index] : none;
}

QPainterPath fitted(const QPainterPath& gridPath, const QRectF& rect)
{
    const qreal s = std::min(rect.width(), rect.height()) / 24.0;
    // Written as a negation so that a NaN scale is rejected along with zero and negative ones.
    if (!(s > 0))
        return {};
    QTransform transform;
    // QTransform applies the later call to the points first: they are scaled, then moved. In a 48
    // × 24 rectangle at the origin, s is 1 and the offset (12, 0), so grid point (24, 24) lands on
    // (36, 24).
    transform.translate(rect.left() + (rect.width() - 24 * s) / 2, rect.top() + (rect.height() - 24 * s) / 2);
    transform.scale(s, s);
    return transform.map(gridPath);
}

} // namespace tolvane::IconGeometry
