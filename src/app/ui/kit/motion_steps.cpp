/*
 * Works out in advance the milliseconds at which a value drawn in whole steps will look different.
 * A curve shown to move one way only is searched by halving, any other is sampled at every
 * millisecond. Both paths return nullopt once they hold more than `most` moments, while an empty
 * list means that nothing drawn changes.
 */
#include "ui/kit/motion_steps.h"

#include <QPointF>

namespace tolvane {
namespace {

// A Bézier spline whose control points never turn back, in time or in value, never turns back either.
bool neverTurnsBack(const QEasingCurve& curve)
{
    if (curve.type() == QEasingCurve::Linear)
        return true;
    if (curve.type() != QEasingCurve::BezierSpline)
        return false;
    // toCubicSpline() leaves out the starting point, so the walk begins at (0, 0).
    const QList<QPointF> points = curve.toCubicSpline();
    QPointF last(0, 0);
    for (const QPointF& point : points) {
        if (point.x() < last.x() || point.y() < last.y())
            return false;
        last = point;
    }
    return last == QPointF(1, 1);
}

} // namespace

std::optional<QList<MotionStep>> motionSteps(const QEasingCurve& curve, int durationMs, qreal from, qreal to,
                                             const std::function<int(qreal)>& step, int most)
{
    QList<MotionStep> steps;
    if (durationMs <= 0)
        return steps;
    const auto valueAt = [&](int ms) {
        // The end yields `to` itself, not a rounded product: the search below needs it to reach
        // step(to) and stop.
        return ms == durationMs ? to : from + (to - from) * curve.valueForProgress(qreal(ms) / durationMs);
    };
    int drawn = step(from);
    if (!neverTurnsBack(curve)) {
        for (int ms = 1; ms <= durationMs; ++ms) {
            const qreal value = valueAt(ms);
            const int shown = step(value);
            if (shown == drawn)
                continue;
            drawn = shown;
            steps.append({ms, value});
            if (steps.size() > most)
                return std::nullopt;
        }
        return steps;
    }
    // The drawn step then moves one way only: each change is found by halving, not frame by frame.
    const int last = step(to);
    int after = 0;
    while (drawn != last) {
        // Once the step differs from `drawn` it stays different, at the latest from durationMs on.
        // A linear 0 to 1 over 100 ms with floor(4 * value) gives 25, 50, 75 and 100.
        int low = after + 1;
        int high = durationMs;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (step(valueAt(middle)) != drawn)
                high = middle;
            else
                low = middle + 1;
        }
        const qreal value = valueAt(low);
        drawn = step(value);
        steps.append({low, value});
        if (steps.size() > most)
            return std::nullopt;
        after = low;
    }
    return steps;
}

} // namespace tolvane
