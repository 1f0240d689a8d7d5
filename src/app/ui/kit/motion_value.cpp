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
        m_value = v.toReal();
        if (m_owner)
            m_owner->update();
        Q_EMIT valueChanged(m_value);
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_value = m_target;
        if (m_owner)
            m_owner->update();
        Q_EMIT finished();
    });
}

void MotionValue::setTarget(qreal target, bool animated)
{
    if (target == m_target && (isRunning() || m_value == target))
        return;
    m_target = target;
    m_animation.stop();
    if (!animated || m_value == target) {
        m_value = target;
        if (m_owner)
            m_owner->update();
        Q_EMIT valueChanged(m_value);
        Q_EMIT finished();
        return;
    }
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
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
