#pragma once

#include "ui/kit/metrics.h"
#include "ui/kit/motion_steps.h"

#include <functional>
#include <optional>

#include <QObject>
#include <QVariantAnimation>

class QTimer;
class QWidget;

namespace tolvane {

// A number between states that a kit widget paints from (0 = one look, 1 = the other, or a position): setting
// a new target plays the Metrics curve from the current value and repaints the owner at every step. Colours
// are mixed from the current palette at paint time, so a theme change during an animation stays right.
// Widget tests settle every animation at once with finish() instead of waiting.
class MotionValue : public QObject {
    Q_OBJECT
public:
    MotionValue(QWidget* owner, qreal initial, const Motion& motion = Metrics::motion());

    qreal value() const { return m_value; }
    qreal target() const { return m_target; }
    // Animates toward `target`; with `animated` false, or while the owner is hidden, jumps there.
    void setTarget(qreal target, bool animated = true);
    bool isRunning() const;
    // Jumps to the target and stops.
    void finish();
    QVariantAnimation& animation() { return m_animation; }
    // For an owner that draws the value in whole steps (`step` of a value): a change that crosses at most
    // `most` steps wakes only at the moments the drawn step changes along the curve, not at every frame.
    // `step` never falls as the value rises.
    void setSteps(std::function<int(qreal)> step, int most);
    // Replaces the repaint of the whole owner at every step, for an owner that knows when a step changes
    // nothing it draws.
    void setRepaint(std::function<void(qreal before, qreal after)> repaint) { m_repaint = std::move(repaint); }

    // Settles the animations of every kit widget below `root` (root included).
    static void finishAll(QObject* root);

Q_SIGNALS:
    void valueChanged(qreal value);
    void finished();

private:
    void changeTo(qreal value);
    // Puts the value at the target and says so.
    void settle();
    std::optional<QList<MotionStep>> stepsTo(qreal target) const;
    void nextStep();

    QWidget* m_owner;
    std::function<void(qreal, qreal)> m_repaint;
    QVariantAnimation m_animation;
    qreal m_value;
    qreal m_target;
    bool m_restarting = false;
    std::function<int(qreal)> m_step;
    int m_mostSteps = 0;
    QTimer* m_stepTimer = nullptr;
    QList<MotionStep> m_steps;
};

} // namespace tolvane
