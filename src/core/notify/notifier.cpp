/*
 * Filters events by policy and by time, then words them and passes them on. notify() checks the
 * switches first, then the interval, then the wording, and changes the record of sent notices only
 * once a message exists. Blocked events share one time and one counter, while tamper events are
 * timed separately by kind and target.
 */
#include "notify/notifier.h"

#include "notify/notify_wording.h"

namespace tolvane {

Notifier::Notifier(const NotifyPolicy& policy, Translator translator, Send send, MonotonicSource monotonic)
    : m_policy(policy.normalized())
    , m_send(std::move(send))
    , m_monotonic(std::move(monotonic))
    , m_translator(translator)
{
}

void Notifier::setPolicy(const NotifyPolicy& policy)
{
    // Times already recorded stay, so the new interval applies at once to notices sent earlier.
    m_policy = policy.normalized();
}

void Notifier::resetThrottle()
{
    m_lastBlockedAt.reset();
    m_suppressed = 0;
    m_lastTamperAt.clear();
}

bool Notifier::withinInterval(double last, double now) const
{
    // The comparison is strict: a notice exactly one interval after the last is sent.
    return now - last < m_policy.blockedInterval;
}

// Notices whose interval is over are forgotten here, so the map holds only the kinds and targets of the
// last interval.
bool Notifier::tamperHeldBack(const QString& key, double now)
{
    std::erase_if(m_lastTamperAt, [&](const auto& entry) { return !withinInterval(entry.second, now); });
    return m_lastTamperAt.count(key) > 0;
}

bool Notifier::notify(NotifyEvent event, NotifyPayload payload)
{
    if (!m_policy.enabled || !m_policy.isOn(event))
        return false;
    // Read once, so the time tested is also the time recorded.
    const double now = m_monotonic();
    const bool blocked = event == NotifyEvent::Blocked;
    if (blocked && m_lastBlockedAt && withinInterval(*m_lastBlockedAt, now)) {
        ++m_suppressed;
        return false;
    }
    const bool tamper = event == NotifyEvent::Tamper;
    // The line break keeps the two parts apart, so "ab" with "c" and "a" with "bc" give different
    // keys.
    const QString tamperKey =
        tamper ? payload[QStringLiteral("kind")] + u'\n' + payload[QStringLiteral("target")] : QString();
    if (tamper && tamperHeldBack(tamperKey, now))
        return false;
    if (blocked)
        payload[QStringLiteral("suppressed")] = QString::number(m_suppressed);
    // An event without wording leaves the interval and the count as they were.
    const std::optional<NotifyMessage> message = NotifyWording::describe(event, payload, m_translator);
    if (!message)
        return false;
    // With an interval of 60, blocked events at 0, 10, 20 and 60 give a notice at 0 and one at 60
    // that carries "2".
    if (blocked) {
        m_lastBlockedAt = now;
        m_suppressed = 0;
    }
    if (tamper)
        m_lastTamperAt[tamperKey] = now;
    // The records are updated before this call, so a notify() made from inside `send` already sees
    // this notice.
    if (m_send)
        m_send(event, *message);
    return true;
}

} // namespace tolvane
