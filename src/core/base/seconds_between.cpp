#include "base/seconds_between.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

qint64 secondsBetween(const QDateTime& from, const QDateTime& to)
{
    // In whole numbers: a span of any length rounds exactly.
    const qint64 ms = from.msecsTo(to);
    const qint64 seconds = ms / 1000;
    const qint64 rest = ms % 1000;
    return rest >= 500 ? seconds + 1 : rest <= -500 ? seconds - 1 : seconds;
}

qint64 secondsBetween(double from, double to)
{
    constexpr double farthest = 1e12;
    const double span = to - from;
    return std::isfinite(span) ? qint64(std::llround(std::clamp(span, -farthest, farthest))) : 0;
}

} // namespace tolvane
