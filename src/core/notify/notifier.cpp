#include "notify/notifier.h"

#include "notify/notify_wording.h"

namespace tolvane {

Notifier::Notifier(const NotifyPolicy& policy, Translator translator, Send send, Clock now)
    : m_policy(policy.normalized())
    , m_send(std::move(send))
    , m_now(std::move(now))
    , m_translator(translator)
{
}

Notifier::Clock Notifier::defaultClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

void Notifier::setPolicy(const NotifyPolicy& policy)
{
    m_policy = policy.normalized();
}

void Notifier::resetThrottle()
{
    m_lastBlockedAt.reset();
    m_suppressed = 0;
}

bool Notifier::notify(NotifyEvent event, NotifyPayload payload)
{
    if (!m_policy.enabled || !m_policy.isOn(event))
        return false;
    const QDateTime now = m_now();
    const bool blocked = event == NotifyEvent::Blocked;
    if (blocked && m_lastBlockedAt) {
        const double elapsed = double(m_lastBlockedAt->msecsTo(now)) / 1000.0;
        // A clock set back makes the time negative; that counts as the interval having passed, or
        // every notice would stay silent until the clock caught up again.
        if (elapsed >= 0 && elapsed < m_policy.blockedInterval) {
            ++m_suppressed;
            return false;
        }
    }
    if (blocked)
        payload[QStringLiteral("suppressed")] = QString::number(m_suppressed);
    const std::optional<NotifyMessage> message = NotifyWording::describe(event, payload, m_translator);
    if (!message)
        return false;
    if (blocked) {
        m_lastBlockedAt = now;
        m_suppressed = 0;
    }
    if (m_send)
        m_send(event, *message);
    return true;
}

} // namespace tolvane
