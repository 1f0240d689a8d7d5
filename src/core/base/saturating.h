#pragma once

#include <QtGlobal>

namespace tolvane::Saturating {

// Arithmetic on stored values and the counters fed from files, which a hand-edited file may push to the
// 64-bit limits: results stop at the limits instead of overflowing.
qint64 add(qint64 a, qint64 b);
qint64 sub(qint64 a, qint64 b);
qint64 mul(qint64 a, qint64 b);

} // namespace tolvane::Saturating
