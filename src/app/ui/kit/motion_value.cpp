#include "ui/kit/motion_value.h"

#include <QPointer>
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
    // Nobody sees an animation of a hidden widget (a window closed to the tray), so none runs there.
    if (!animated || m_value == target || (m_owner && !m_owner->isVisible())) {
        changeTo(target);
        Q_EMIT valueChanged(m_value);
        Q_EMIT finished();
        return;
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
    return m_animation.state() == QAbstractAnimation::Running;
}

void MotionValue::finish()
{
    if (!isRunning())
        return;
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
