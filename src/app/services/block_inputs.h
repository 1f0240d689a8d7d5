#pragma once

#include "enforcement/block_targets.h"
#include "extension/extension_state.h"
#include "model/app_state.h"
#include "model/tamper_policy.h"

namespace tolvane {

// What the blocking engine acts on; the engine synchronises only when this value changes.
struct BlockInputs {
    BlockTargets targets;
    bool active = false;
    TamperPolicy tamper;

    // Enabled patterns and process names in list order, as stored (no trimming or de-duplication).
    static BlockInputs from(const AppState& state);

    bool operator==(const BlockInputs&) const = default;
};

// The block state the browser extension is served for this application state.
ExtensionState extensionStateFrom(const AppState& state);

} // namespace tolvane
