#pragma once

#include <functional>
#include <optional>

#include <QEasingCurve>
#include <QList>

namespace tolvane {

// A moment of an animation, to the millisecond, at which what is drawn of its value changes.
struct MotionStep {
    int atMs = 0;
    qreal value = 0;

    bool operator==(const MotionStep&) const = default;
};

// The moments at which `step` of the value changes on the way from `from` to `to` along `curve` over
// `durationMs`, each with the value there; none when there are more than `most`. `step` never falls as
// the value rises.
std::optional<QList<MotionStep>> motionSteps(const QEasingCurve& curve, int durationMs, qreal from, qreal to,
                                             const std::function<int(qreal)>& step, int most);

} // namespace tolvane
