#pragma once

#include <QtGlobal>

namespace tolvane {

// Counters are fed from files; a sum that leaves the 64-bit range stops at its edge.
qint64 saturatingSum(qint64 a, qint64 b);

} // namespace tolvane
