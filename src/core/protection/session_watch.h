#pragma once

#include "protection/session_event.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>

namespace tolvane {

class SessionEventSource;

// Turns the system's sleep, wake and session-switch notifications into SessionEvent values for one
// handler. start, stop and isRunning are main-thread only; the handler runs on the thread the source
// posts from and must not assume the main thread.
class SessionWatch {
public:
    using Handler = std::function<void(SessionEvent)>;

    // The application passes the logind source and defaultSessionSignals().
    SessionWatch(std::unique_ptr<SessionEventSource> center, std::map<QString, SessionEvent> signalMap);
    ~SessionWatch();

    SessionWatch(const SessionWatch&) = delete;
    SessionWatch& operator=(const SessionWatch&) = delete;

    // Replaces any earlier observation, so starting twice never calls the handler twice.
    void start(Handler handler);
    void stop();
    bool isRunning() const { return !m_tokens.empty(); }

private:
    std::unique_ptr<SessionEventSource> m_center;
    std::map<QString, SessionEvent> m_signals;
    std::vector<int> m_tokens;
};

} // namespace tolvane
