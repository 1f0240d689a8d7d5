#include "ui/kit/motion_value.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tolvane {

MotionValue::MotionValue(QWidget* owner, qreal initial, const Motion& motion)
    : QObject(owner)
    , m_owner(owner)
    , m_value(initial)
    , m_target(initial)
{
    setObjectName(QStringLiteral("motion"));
    motion.applyTo(m_animation);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_restarting)
            return;
        changeTo(v.toReal());
        Q_EMIT valueChanged(m_value);
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        changeTo(m_target);
        Q_EMIT finished();
    });
}

void MotionValue::setSteps(std::function<int(qreal)> step, int most)
{
    m_step = std::move(step);
    m_mostSteps = most;
    if (!m_stepTimer) {
        m_stepTimer = new QTimer(this);
        m_stepTimer->setSingleShot(true);
        m_stepTimer->setTimerType(Qt::PreciseTimer);
        connect(m_stepTimer, &QTimer::timeout, this, &MotionValue::nextStep);
    }
}

std::optional<QList<MotionStep>> MotionValue::stepsTo(qreal target) const
{
    return motionSteps(m_animation.easingCurve(), m_animation.duration(), m_value, target, m_step, m_mostSteps);
}

void MotionValue::nextStep()
{
    if (m_steps.isEmpty())
        return;
    const MotionStep step = m_steps.takeFirst();
    if (m_steps.isEmpty()) {
        // The last step reaches the target itself.
        settle();
        return;
    }
    changeTo(step.value);
    Q_EMIT valueChanged(m_value);
    m_stepTimer->start(m_steps.first().atMs - step.atMs);
}

void MotionValue::settle()
{
    changeTo(m_target);
    Q_EMIT valueChanged(m_value);
    Q_EMIT finished();
}

void MotionValue::changeTo(qreal value)
{
    const qreal before = m_value;
    m_value = value;
    if (m_repaint)
        m_repaint(before, m_value);
    else if (m_owner)
        m_owner->update();
}

void MotionValue::setTarget(qreal target, bool animated)
{
    if (target == m_target && (isRunning() || m_value == target))
        return;
    m_target = target;
    m_animation.stop();
    if (m_stepTimer)
        m_stepTimer->stop();
    m_steps.clear();
    // Nobody sees an animation of a hidden widget (a window closed to the tray), so none runs there.
    if (!animated || m_value == target || (m_owner && !m_owner->isVisible())) {
        settle();
        return;
    }
    // A value drawn in a few steps wakes only at those, not at every frame of the curve. The last of them
    // takes the target itself, which draws the same: no wake is left for a change nobody can see, and a
    // change of no drawn step ends at once.
    if (m_step) {
        if (std::optional<QList<MotionStep>> steps = stepsTo(target)) {
            if (steps->isEmpty()) {
                settle();
                return;
            }
            m_steps = std::move(*steps);
            m_stepTimer->start(m_steps.first().atMs);
            return;
        }
    }
    // A finished animation stands at its end, so new end values report that end as its value: a jump to the
    // target and back that would repaint twice for nothing.
    m_restarting = true;
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_restarting = false;
    m_animation.start();
}

bool MotionValue::isRunning() const
{
    return m_animation.state() == QAbstractAnimation::Running || !m_steps.isEmpty();
}

void MotionValue::finish()
{
    if (!isRunning())
        return;
    if (!m_steps.isEmpty()) {
        m_stepTimer->stop();
        m_steps.clear();
        settle();
        return;
    }
    // Reaching the end stops the animation, whose finished handler settles the value.
    m_animation.setCurrentTime(m_animation.totalDuration());
    if (isRunning())
        m_animation.stop();
}

void MotionValue::finishAll(QObject* root)
{
    if (!root)
        return;
    // A finished animation may delete widgets (a dismissed modal), so collect guarded pointers first.
    QList<QPointer<MotionValue>> motions;
    for (MotionValue* motion : root->findChildren<MotionValue*>())
        motions.append(motion);
    if (auto* self = qobject_cast<MotionValue*>(root))
        motions.append(self);
    for (const QPointer<MotionValue>& motion : motions) {
        if (motion)
            motion->finish();
    }
}

} // namespace tolvane
