#pragma once

#include "protection/tamper_type.h"

#include <map>
#include <optional>

#include <QString>

namespace tolvane {

enum class SessionEvent { WillSleep, DidWake, DidResignActive, DidBecomeActive };

// Sleep is `suspended`, a switch away from the user's session `userSwitch`; the other two are none.
std::optional<TamperType> tamperType(SessionEvent event);

// The four notification names of the session event source and the events they stand for.
std::map<QString, SessionEvent> defaultSessionSignals();

} // namespace tolvane
