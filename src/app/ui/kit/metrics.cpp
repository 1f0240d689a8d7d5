/*
 * Turns a Motion's control points into a Qt easing curve and keeps the two shared timings as
 * statics, built on first use.
 */
#include "ui/kit/metrics.h"

#include <QPointF>
#include <QVariantAnimation>

namespace tolvane {

QEasingCurve Motion::easing() const
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment starts at (0, 0) implicitly; an easing curve has to end at (1, 1).
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

void Motion::applyTo(QVariantAnimation& animation) const
{
    animation.setDuration(durationMs);
    animation.setEasingCurve(easing());
}

namespace Metrics {

const Motion& motion()
{
    static const Motion value{0.2, 0, 0, 1, 150};
    return value;
}

const Motion& drawerMotion()
{
    static const Motion value{0.2, 0, 0, 1, 180};
    return value;
}

} // namespace Metrics
} // namespace tolvane
