#pragma once

#include "extension/extension_state.h"
#include "services/block_inputs.h"

#include <mutex>

namespace tolvane {

// The lock-protected hand-off between the main thread, which writes the latest blocking inputs and
// extension state, and the engine, process-monitor and bridge threads, which read copies. The lock
// is held only for a copy, never while calling out, so it is always the innermost lock.
class EngineSnapshot {
public:
    BlockInputs read() const;
    ExtensionState extensionState() const;
    void update(const BlockInputs& inputs);
    void updateExtension(const ExtensionState& state);

private:
    mutable std::mutex m_lock;
    BlockInputs m_inputs;
    ExtensionState m_extension = ExtensionState::idle();
};

} // namespace tolvane
