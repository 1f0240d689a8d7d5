/*
 * Copies whole values in and out under one mutex; the two are updated separately, so one can be
 * newer than the other.
 */
#include "services/engine_snapshot.h"

namespace tolvane {

BlockInputs EngineSnapshot::read() const
{
    std::lock_guard guard(m_lock);
    // The copy is made before the guard unlocks.
    return m_inputs;
}

ExtensionState EngineSnapshot::extensionState() const
{
    std::lock_guard guard(m_lock);
    return m_extension;
}

void EngineSnapshot::update(const BlockInputs& inputs)
{
    std::lock_guard guard(m_lock);
    m_inputs = inputs;
}

void EngineSnapshot::updateExtension(const ExtensionState& state)
{
    std::lock_guard guard(m_lock);
    m_extension = state;
}

} // namespace tolvane
