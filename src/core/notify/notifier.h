#pragma once

#include "model/notify_policy.h"
#include "model/translator.h"
#include "notify/notify_message.h"

#include <functional>
#include <map>
#include <optional>

#include <QDateTime>

namespace tolvane {

// Decides whether an event becomes a notice, words it and hands it to `send`. Blocked notices that follow
// each other within the policy's interval are held back and counted into the next one sent; a tamper
// notice is held back while the same one (the payload's "kind" and "target") was sent within that
// interval, so a tool that keeps coming back is said once per interval. No lock: used on the main thread
// only, and `send` is called before notify() returns.
class Notifier {
public:
    using Send = std::function<void(NotifyEvent, const NotifyMessage&)>;
    using Clock = std::function<QDateTime()>;

    Notifier(const NotifyPolicy& policy, Translator translator, Send send, Clock now = defaultClock());

    static Clock defaultClock();

    void setPolicy(const NotifyPolicy& policy);
    const NotifyPolicy& policy() const { return m_policy; }
    void setTranslator(Translator translator) { m_translator = translator; }
    const Translator& translator() const { return m_translator; }

    // Whether a notice went to `send`. A payload's own "suppressed" value is replaced by the count.
    bool notify(NotifyEvent event, NotifyPayload payload = {});

    // Blocked notices held back since the last one sent.
    qint64 pending() const { return m_suppressed; }
    // Forgets when blocked and tamper notices were last sent.
    void resetThrottle();

private:
    // Whether less than the interval has passed since `last`; a clock set back counts as the interval
    // having passed, or every notice would stay silent until the clock caught up again.
    bool withinInterval(const QDateTime& last, const QDateTime& now) const;
    bool tamperHeldBack(const QString& key, const QDateTime& now);

    NotifyPolicy m_policy;
    Send m_send;
    Clock m_now;
    Translator m_translator;
    std::optional<QDateTime> m_lastBlockedAt;
    qint64 m_suppressed = 0;
    // When each tamper notice still within the interval was sent, by kind and target.
    std::map<QString, QDateTime> m_lastTamperAt;
};

} // namespace tolvane
