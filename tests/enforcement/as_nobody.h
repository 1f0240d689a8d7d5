#pragma once

namespace tolvane::test {

// Runs one test of this program again as the user nobody and reports its outcome as this test's: what it
// checks only an ordinary user meets (root may read every process's executable link). Called as root; the
// run is of a copy of this program where nobody may reach it. Skips when setpriv, which drops to nobody,
// is not installed.
void runAgainAsNobody(const char* test);

} // namespace tolvane::test
