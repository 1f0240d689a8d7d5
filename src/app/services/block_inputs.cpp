/*
 * Turns the application state into one value for the blocking engine and one for the browser
 * extension. Both take their lists from a BlocklistTargets, which must have followed the same
 * state's blocklist before it is passed in.
 */
#include "services/block_inputs.h"

namespace tolvane {

void BlocklistTargets::follow(const Blocklist& blocklist)
{
    // No source is held before the first call, so even an empty blocklist is worked out once.
    if (m_source && *m_source == blocklist)
        return;
    m_source = blocklist;
    m_websites = blocklist.enabledPatterns();
    m_apps = blocklist.enabledProcessNames();
    // Inserting only adds or replaces: without this, a pattern gone from the blocklist would keep
    // its exceptions.
    m_exceptions.clear();
    for (const auto& [pattern, exceptions] : blocklist.exceptionsByPattern())
        m_exceptions.insert(pattern, exceptions);
}

BlockInputs BlockInputs::from(const AppState& state)
{
    BlocklistTargets targets;
    targets.follow(state.blocklist);
    return from(state, targets);
}

BlockInputs BlockInputs::from(const AppState& state, const BlocklistTargets& targets)
{
    BlockInputs inputs;
    inputs.targets.websites = targets.websites();
    inputs.targets.apps = targets.apps();
    inputs.active = state.focusSession.isActive();
    inputs.tamper = state.settings.tamperPolicy;
    return inputs;
}

ExtensionState extensionStateFrom(const AppState& state)
{
    BlocklistTargets targets;
    targets.follow(state.blocklist);
    return extensionStateFrom(state, targets);
}

ExtensionState extensionStateFrom(const AppState& state, const BlocklistTargets& targets)
{
    ExtensionState extension;
    extension.blocking = state.focusSession.isActive();
    extension.websites = targets.websites();
    extension.exceptions = targets.exceptions();
    // Kept out of BlockInputs, where each change of the remaining time would make the inputs
    // differ and synchronise the engine.
    extension.remainingSec = state.focusSession.remainingSec;
    extension.mode = storedValue(state.focusSession.mode);
    extension.locked = state.focusSession.isHardLocked();
    extension.wallMessage = state.settings.wallMessage;
    extension.wallSubtitle = state.settings.wallSubtitle;
    return extension;
}

} // namespace tolvane
