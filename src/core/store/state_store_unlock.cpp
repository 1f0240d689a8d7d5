#include "store/state_store.h"

namespace tolvane {

void StateStore::refreshUnlockTick() {}

} // namespace tolvane
