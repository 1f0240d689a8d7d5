#pragma once

#include <QString>

namespace tolvane::test {

// The program whose first thread ends while another runs on (programs/first_thread_ends.cpp). A test run
// again as another user, who may not reach the build tree, finds a copy where TOLVANE_FIRST_THREAD_ENDS in
// the environment says.
QString firstThreadEndsProgram();
// Whether the process shows as a zombie: ended, or only its first thread where others run on.
bool showsAsZombie(qint64 pid);

} // namespace tolvane::test
