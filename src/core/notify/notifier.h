#pragma once

#include "base/clock_sources.h"
#include "model/notify_policy.h"
#include "model/translator.h"
#include "notify/notify_message.h"

#include <functional>
#include <map>
#include <optional>

namespace tolvane {

// Decides whether an event becomes a notice, words it and hands it to `send`. Blocked notices that follow
// each other within the policy's interval are held back and counted into the next one sent; a tamper
// notice is held back while the same one (the payload's "kind" and "target") was sent within that
// interval, so a tool that keeps coming back is said once per interval. The interval is measured on the
// boot clock: setting the wall clock either way neither reopens it nor holds notices back. No lock: used
// on the main thread only, and `send` is called before notify() returns.
class Notifier {
public:
    using Send = std::function<void(NotifyEvent, const NotifyMessage&)>;

    Notifier(const NotifyPolicy& policy, Translator translator, Send send,
             MonotonicSource monotonic = systemMonotonicClock);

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
    // Whether less than the interval has passed since `last` (seconds of the boot clock).
    bool withinInterval(double last, double now) const;
    bool tamperHeldBack(const QString& key, double now);

    NotifyPolicy m_policy;
    Send m_send;
    MonotonicSource m_monotonic;
    Translator m_translator;
    std::optional<double> m_lastBlockedAt;
    qint64 m_suppressed = 0;
    // When each tamper notice still within the interval was sent, by kind and target.
    std::map<QString, double> m_lastTamperAt;
};

} // namespace tolvane
