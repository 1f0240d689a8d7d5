// A layer of the ring's arc moved from one step to the next holds exactly the pixels of the new arc
// stroked afresh, at every step a session passes through.
#include "ui/focus/ring_strokes.h"

#include "ui/kit/metrics.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

const QColor arcColor(232, 121, 63);

struct AdvanceCase {
    const char* name;
    qreal ratio;
    int by; // sixteenths of a degree from one layer to the next
};

class RingStrokesAdvance : public ::testing::TestWithParam<AdvanceCase> {};

} // namespace

TEST_P(RingStrokesAdvance, GivesThePixelsOfTheArcStrokedAfresh)
{
    const AdvanceCase& c = GetParam();
    const int side = Metrics::ringSize;
    const int full = 4 * RingStrokes::quarterSpan;
    QImage moved = RingStrokes::layer(side, c.ratio, arcColor, 0);
    int span = 0;
    for (int next = c.by; span < full; next = std::min(full, next + c.by)) {
        RingStrokes::advance(moved, side, arcColor, span, next);
        span = next;
        const QImage afresh = RingStrokes::layer(side, c.ratio, arcColor, span);
        ASSERT_EQ(moved, afresh) << "at " << span << " sixteenths";
    }
    // And back down, as a new phase starts the arc again.
    for (int next = full - c.by * 7; next >= 0; next -= c.by * 7) {
        RingStrokes::advance(moved, side, arcColor, span, next);
        span = next;
        ASSERT_EQ(moved, RingStrokes::layer(side, c.ratio, arcColor, span)) << "back at " << span << " sixteenths";
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, RingStrokesAdvance,
                         ::testing::Values(AdvanceCase{"eachStep", 1, 1}, AdvanceCase{"eachStepAtTwice", 2, 1},
                                           AdvanceCase{"frames", 1, 97}, AdvanceCase{"quarters", 1, 1440},
                                           AdvanceCase{"framesAtTwice", 2, 211}),
                         [](const auto& info) { return std::string(info.param.name); });
