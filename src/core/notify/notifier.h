#pragma once

#include "model/notify_policy.h"
#include "model/translator.h"
#include "notify/notify_message.h"

#include <functional>
#include <optional>

#include <QDateTime>

namespace tolvane {

// Decides whether an event becomes a notice, words it and hands it to `send`; blocked notices that
// follow each other within the policy's interval are held back and counted into the next one sent.
// No lock: used on the main thread only, and `send` is called before notify() returns.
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
    void resetThrottle();

private:
    NotifyPolicy m_policy;
    Send m_send;
    Clock m_now;
    Translator m_translator;
    std::optional<QDateTime> m_lastBlockedAt;
    qint64 m_suppressed = 0;
};

} // namespace tolvane
