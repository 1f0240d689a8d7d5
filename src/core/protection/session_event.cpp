/*
 * Maps session events to the kind of tampering they count as, and signal names to session events.
 * Only going to sleep and leaving the session count, so a sleep followed by a wake gives one
 * tamper type, not two.
 */
#include "protection/session_event.h"

#include "platform/session_event_source.h"

namespace tolvane {

std::optional<TamperType> tamperType(SessionEvent event)
{
    switch (event) {
    case SessionEvent::WillSleep:
        return TamperType::Suspended;
    case SessionEvent::DidResignActive:
        return TamperType::UserSwitch;
    case SessionEvent::DidWake:
    case SessionEvent::DidBecomeActive:
        return std::nullopt;
    }
    // Reached only by a value outside the enumerators.
    return std::nullopt;
}

std::map<QString, SessionEvent> defaultSessionSignals()
{
    return {
        {QString::fromLatin1(SessionSignalNames::willSleep), SessionEvent::WillSleep},
        {QString::fromLatin1(SessionSignalNames::didWake), SessionEvent::DidWake},
        {QString::fromLatin1(SessionSignalNames::sessionDidResignActive), SessionEvent::DidResignActive},
        {QString::fromLatin1(SessionSignalNames::sessionDidBecomeActive), SessionEvent::DidBecomeActive},
    };
}

} // namespace tolvane
