/*
 * Detects overflow with compiler builtins, then picks the limit from the operands' signs.
 */
#include "base/saturating.h"

#include <limits>

namespace tolvane::Saturating {
namespace {

constexpr qint64 most = std::numeric_limits<qint64>::max();
constexpr qint64 least = std::numeric_limits<qint64>::min();

} // namespace

qint64 add(qint64 a, qint64 b)
{
    qint64 result = 0;
    // Only operands of like sign overflow a sum, so b's sign suffices.
    if (__builtin_add_overflow(a, b, &result))
        return b < 0 ? least : most;
    return result;
}

qint64 sub(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return b > 0 ? least : most;
    return result;
}

qint64 mul(qint64 a, qint64 b)
{
    qint64 result = 0;
    // A zero operand cannot overflow, so unlike signs mean below least; least * -1 gives most.
    if (__builtin_mul_overflow(a, b, &result))
        return (a < 0) != (b < 0) ? least : most;
    return result;
}

} // namespace tolvane::Saturating
