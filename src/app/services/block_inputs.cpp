#include "services/block_inputs.h"

namespace tolvane {

BlockInputs BlockInputs::from(const AppState& state)
{
    BlockInputs inputs;
    inputs.targets.websites = state.blocklist.enabledPatterns();
    inputs.targets.apps = state.blocklist.enabledProcessNames();
    inputs.active = state.focusSession.isActive();
    inputs.tamper = state.settings.tamperPolicy;
    return inputs;
}

ExtensionState extensionStateFrom(const AppState& state)
{
    ExtensionState extension;
    extension.blocking = state.focusSession.isActive();
    extension.websites = state.blocklist.enabledPatterns();
    for (const auto& [pattern, exceptions] : state.blocklist.exceptionsByPattern())
        extension.exceptions.insert(pattern, exceptions);
    extension.remainingSec = state.focusSession.remainingSec;
    extension.mode = storedValue(state.focusSession.mode);
    extension.locked = state.focusSession.isHardLocked();
    extension.wallMessage = state.settings.wallMessage;
    extension.wallSubtitle = state.settings.wallSubtitle;
    return extension;
}

} // namespace tolvane
