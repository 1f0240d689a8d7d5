#pragma once

#include <functional>

#include <QString>

namespace tolvane {

// Names of the session notifications a source posts.
namespace SessionSignalNames {
inline constexpr char willSleep[] = "will-sleep";
inline constexpr char didWake[] = "did-wake";
// The user's session was switched away from (another user's session became the active one).
inline constexpr char sessionDidResignActive[] = "session-did-resign-active";
inline constexpr char sessionDidBecomeActive[] = "session-did-become-active";
} // namespace SessionSignalNames

// The system's sleep, wake and user-session notifications, observed by name. An observer is called on
// the thread the source posts from.
class SessionEventSource {
public:
    using Observer = std::function<void()>;

    virtual ~SessionEventSource() = default;

    // Returns a token for removeObserver.
    virtual int addObserver(const QString& name, Observer observer) = 0;
    // An unknown token is ignored.
    virtual void removeObserver(int token) = 0;
};

} // namespace tolvane
