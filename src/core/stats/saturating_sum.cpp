/*
 * Adds two 64-bit numbers, giving the nearest limit on overflow.
 */
#include "stats/saturating_sum.h"

#include <limits>

#include <QtNumeric>

namespace tolvane {

qint64 saturatingSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Overflow needs both operands of one sign, so b alone tells the edge.
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace tolvane
