/*
 * Trims the glibc heap, asking for no spare padding on top.
 */
#include "platform/freed_memory.h"

#include <malloc.h>

namespace tolvane::FreedMemory {

void release()
{
    ::malloc_trim(0);
}

} // namespace tolvane::FreedMemory
