/*
 * Drives a throttle with made-up times counted from a default time point, so nothing here waits on
 * the real clock. One test sends the refusals of two uids through a single throttle and compares
 * each answer, a line to log or nothing; the other sends a flood and counts the lines. The rows of
 * the first form one sequence: each answer depends on the refusals before it.
 */
#include "helperlink/refusal_throttle.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

using namespace std::chrono_literals;

TEST(RefusalThrottleTest, OneLinePerUidAndMinuteWithTheCountSinceTheLastLine)
{
    RefusalThrottle throttle;
    const RefusalThrottle::Clock::time_point start{};
    struct Step {
        std::chrono::seconds at;
        qint64 uid;
        std::optional<QString> line;
    };
    const std::vector<Step> steps{
        {0s, 1000, QStringLiteral("uid 1000")},
        {1s, 1000, std::nullopt},
        {1s, 65534, QStringLiteral("uid 65534")},
        {30s, 1000, std::nullopt},
        {30s, 65534, std::nullopt},
        {59s, 1000, std::nullopt},
        {60s, 1000, QStringLiteral("uid 1000, 4 refused since the last line")},
        {61s, 65534, QStringLiteral("uid 65534, 2 refused since the last line")},
        {90s, 1000, std::nullopt},
        // A quiet minute after a line starts the uid afresh.
        {300s, 65534, QStringLiteral("uid 65534")},
        {300s, 1000, QStringLiteral("uid 1000, 2 refused since the last line")},
    };
    // The count takes in the refusal being logged: uid 1000 is silent at 1, 30 and 59 s, so 60 s
    // reports 4.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at.count());
        EXPECT_EQ(throttle.refused(step.uid, start + step.at), step.line);
    }
}

TEST(RefusalThrottleTest, AFloodCostsOneLine)
{
    RefusalThrottle throttle;
    const RefusalThrottle::Clock::time_point start{};
    int lines = 0;
    // 72,000 refusals 40 µs apart span 2.88 s, well inside one minute.
    for (int i = 0; i < 72000; ++i)
        lines += throttle.refused(65534, start + std::chrono::microseconds(i * 40)).has_value();
    EXPECT_EQ(lines, 1);
}

} // namespace
} // namespace tolvane::test
