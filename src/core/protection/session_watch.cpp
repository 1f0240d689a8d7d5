/*
 * Registers one observer per signal name and passes the matching event to the handler. The tokens
 * kept in m_tokens are what stop needs to remove the observers, and the destructor calls it too.
 */
#include "protection/session_watch.h"

#include "platform/session_event_source.h"

namespace tolvane {

SessionWatch::SessionWatch(std::unique_ptr<SessionEventSource> center, std::map<QString, SessionEvent> signalMap)
    : m_center(std::move(center))
    , m_signals(std::move(signalMap))
{
}

SessionWatch::~SessionWatch()
{
    stop();
}

void SessionWatch::start(Handler handler)
{
    stop();
    if (!m_center)
        return;
    // The observers share one handler object, which lives as long as a callback still holds it.
    auto shared = std::make_shared<Handler>(std::move(handler));
    for (const auto& [name, event] : m_signals) {
        const SessionEvent mapped = event;
        m_tokens.push_back(m_center->addObserver(name, [shared, mapped] { (*shared)(mapped); }));
    }
}

void SessionWatch::stop()
{
    if (!m_center)
        return;
    for (const int token : m_tokens)
        m_center->removeObserver(token);
    m_tokens.clear();
}

} // namespace tolvane
