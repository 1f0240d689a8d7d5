#pragma once

namespace tolvane::FreedMemory {

// Hands the pages of memory freed so far back to the system. The allocator keeps what a large piece of
// work freed for the next one, which in a long-lived process may not come for days.
void release();

} // namespace tolvane::FreedMemory
