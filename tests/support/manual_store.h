#pragma once

#include "store/state_store.h"
#include "support/manual_timers.h"

namespace tolvane::test {

// Options of a store that starts from `state` and whose time, timers and waits move with `timers`.
inline StateStoreOptions manualStoreOptions(ManualTimers& timers, AppState state = {})
{
    StateStoreOptions options;
    options.state = std::move(state);
    options.timers = &timers;
    options.now = timers.clock();
    options.monotonic = timers.monotonic();
    return options;
}

} // namespace tolvane::test
