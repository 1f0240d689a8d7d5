#include "base/seconds_between.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

namespace {

const QDateTime start(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

} // namespace

TEST(SecondsBetween, RoundsToTheNearestHalvesAwayFromZero)
{
    const std::pair<qint64, qint64> cases[] = {
        {0, 0},
        {499, 0},
        {500, 1},
        {501, 1},
        {1499, 1},
        {1500, 2},
        {-499, 0},
        {-500, -1},
        {-501, -1},
        {-1499, -1},
        {-1500, -2},
        {59'999, 60},
        {86'400'499, 86'400},
        {86'400'500, 86'401},
        {-86'400'500, -86'401},
    };
    for (const auto& [ms, expected] : cases) {
        const QDateTime later = start.addMSecs(ms);
        EXPECT_EQ(secondsBetween(start, later), expected) << ms;
        EXPECT_EQ(secondsBetween(later, start), -expected) << ms;
        EXPECT_EQ(secondsBetween(0.0, double(ms) / 1000.0), expected) << ms;
    }
    EXPECT_EQ(secondsBetween(start, QDateTime()), 0);
}

// What a schedule edit does to the session it ends now: the end moves by the seconds from it to now, on
// the wall clock (the occurrence file) and on the boot clock (the store), and either leaves no second.
TEST(SecondsBetween, AnEndMovedToNowLeavesNoSecond)
{
    for (qint64 ms = 0; ms <= 3000; ++ms) {
        const QDateTime end = start.addMSecs(ms);
        const qint64 by = secondsBetween(end, start);
        EXPECT_LT(secondsBetween(start, end.addSecs(by)), 1) << ms;
        EXPECT_LT(secondsBetween(0.0, double(ms) / 1000.0 + double(by)), 1) << ms;
    }
}

TEST(SecondsBetween, BootReadingsOutOfReachStillConvert)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const std::pair<double, qint64> cases[] = {
        {2.4999, 2},   {2.5, 3},       {-2.5, -3},        {1e300, 1'000'000'000'000}, {-1e300, -1'000'000'000'000},
        {infinity, 0}, {-infinity, 0}, {std::nan(""), 0},
    };
    for (const auto& [span, expected] : cases)
        EXPECT_EQ(secondsBetween(0.0, span), expected) << span;
}
