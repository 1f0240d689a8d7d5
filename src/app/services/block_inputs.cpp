#include "services/block_inputs.h"

namespace tolvane {
namespace {

QStringList enabledPatterns(const Blocklist& blocklist)
{
    QStringList patterns;
    for (const WebsiteRule& rule : blocklist.websites) {
        if (rule.enabled)
            patterns.append(rule.pattern);
    }
    return patterns;
}

} // namespace

BlockInputs BlockInputs::from(const AppState& state)
{
    BlockInputs inputs;
    inputs.targets.websites = enabledPatterns(state.blocklist);
    for (const AppRule& rule : state.blocklist.apps) {
        if (rule.enabled)
            inputs.targets.apps.append(rule.processName);
    }
    inputs.active = state.focusSession.isActive();
    inputs.tamper = state.settings.tamperPolicy;
    return inputs;
}

ExtensionState extensionStateFrom(const AppState& state)
{
    ExtensionState extension;
    extension.blocking = state.focusSession.isActive();
    extension.websites = enabledPatterns(state.blocklist);
    // Disabled rules keep their exceptions too; a later rule with the same pattern wins.
    for (const WebsiteRule& rule : state.blocklist.websites) {
        if (!rule.exceptions.isEmpty())
            extension.exceptions.insert(rule.pattern, rule.exceptions);
    }
    extension.remainingSec = state.focusSession.remainingSec;
    extension.mode = storedValue(state.focusSession.mode);
    extension.locked = state.focusSession.isHardLocked();
    extension.wallMessage = state.settings.wallMessage;
    extension.wallSubtitle = state.settings.wallSubtitle;
    return extension;
}

} // namespace tolvane
