/*
 * Tests how clock changes are told apart from time that really passed. TimeGuard compares the
 * progress of the wall clock with that of the monotonic clock since its last baseline, and
 * SessionClock counts down on the monotonic clock alone. Most tests move a fake clock by hand:
 * advance() moves both clocks, setWallForward() shifts the wall clock. The MonotonicClock tests
 * read the real system clock instead.
 */
#include "protection/time_guard.h"

#include "fake_clock.h"
#include "platform/monotonic_clock.h"
#include "protection/session_clock.h"

#include <gtest/gtest.h>

#include <time.h>

namespace tolvane {
namespace {

TEST(TimeGuard, DriftBetweenTwoSamples)
{
    struct Case {
        const char* name;
        double realSeconds;
        double wallSetForward;
        double wallDelta;
        double drift;
        bool drifted;
    };
    // Drift is wallDelta minus the monotonic delta. Set back 60 s after 5 real seconds, the wall
    // clock shows -55, and -55 - 5 = -60. The sign does not matter for drifted, but the limit is
    // strict: 2.0 s still passes and 2.001 s does not.
    const std::vector<Case> cases = {
        {"no change", 5, 0, 5, 0, false},
        {"set forward 60 s", 5, 60, 65, 60, true},
        {"set back 60 s", 5, -60, -55, -60, true},
        {"exactly the tolerance", 5, 2.0, 7, 2.0, false},
        {"just above the tolerance", 5, 2.001, 7.001, 2.001, true},
        {"a 10-minute sleep", 600, 0, 600, 0, false},
        {"a 10-minute jump", 5, 600, 605, 600, true},
    };
    for (const Case& c : cases) {
        test::FakeClock clock;
        // The guard must exist before the clock moves, since it takes its first baseline on
        // construction.
        TimeGuard guard(clock.wall(), clock.monotonic());
        clock.advance(c.realSeconds);
        clock.setWallForward(c.wallSetForward);
        const TimeGuard::Sample sample = guard.sample();
        EXPECT_NEAR(sample.wallDelta, c.wallDelta, 1e-3) << c.name;
        EXPECT_NEAR(sample.monotonicDelta, c.realSeconds, 1e-9) << c.name;
        EXPECT_NEAR(sample.drift, c.drift, 1e-3) << c.name;
        EXPECT_EQ(sample.drifted, c.drifted) << c.name;
    }
}

TEST(TimeGuard, EachChangeIsReportedOnce)
{
    test::FakeClock clock;
    TimeGuard guard(clock.wall(), clock.monotonic());
    clock.advance(5);
    clock.setWallForward(60);
    // A sample also becomes the next baseline, so the same 60 s jump is gone from the one that
    // follows.
    EXPECT_TRUE(guard.sample().drifted);
    clock.advance(5);
    EXPECT_FALSE(guard.sample().drifted);
    clock.setWallForward(-30);
    // reset() takes a new baseline after the shift of -30 s, which is therefore not reported.
    guard.reset();
    clock.advance(5);
    EXPECT_FALSE(guard.sample().drifted);
}

TEST(TimeGuard, SystemClocksAgreeAtRest)
{
    TimeGuard guard;
    EXPECT_FALSE(guard.sample().drifted);
}

// A sleep moves the wall clock and the boot clock alike; a clock that stops during a suspend would take
// every sleep for a clock change. Where the machine has ever slept the two differ and this tells them apart.
TEST(MonotonicClock, IsTheBootClock)
{
    for (const auto& [name, reading] : {std::pair<const char*, double (*)()>{"the platform clock", MonotonicClock::now},
                                        {"the default source", systemMonotonicClock}}) {
        timespec before{};
        timespec after{};
        // The reading is bracketed by two direct ones, so the check holds however long the thread
        // is held up in between. The microsecond of slack absorbs rounding in the conversion to
        // double.
        clock_gettime(CLOCK_BOOTTIME, &before);
        const double now = reading();
        clock_gettime(CLOCK_BOOTTIME, &after);
        EXPECT_GE(now, double(before.tv_sec) + double(before.tv_nsec) / 1e9 - 1e-6) << name;
        EXPECT_LE(now, double(after.tv_sec) + double(after.tv_nsec) / 1e9 + 1e-6) << name;
    }
}

TEST(MonotonicClock, NeverGoesBack)
{
    double previous = MonotonicClock::now();
    for (int i = 0; i < 1000; ++i) {
        const double now = MonotonicClock::now();
        ASSERT_GE(now, previous);
        previous = now;
    }
    EXPECT_GT(previous, 0);
}

TEST(SessionClock, CountsDownOnTheMonotonicClock)
{
    test::FakeClock clock;
    SessionClock session(1500, clock.monotonic());
    EXPECT_EQ(session.remaining(), 1500);
    clock.advance(1000);
    // A two-hour wall clock jump must not shorten the session: 1500 - 1000 leaves 500, and
    // extending by 60 gives 560.
    clock.setWallForward(7200);
    EXPECT_EQ(session.elapsed(), 1000);
    EXPECT_EQ(session.remaining(), 500);
    session.extend(60);
    EXPECT_EQ(session.total(), 1560);
    EXPECT_EQ(session.remaining(), 560);
    clock.advance(560);
    EXPECT_TRUE(session.isExpired());
    // Past the end, remaining() stays at zero instead of turning negative.
    clock.advance(100);
    EXPECT_EQ(session.remaining(), 0);
    session.reset(30);
    EXPECT_EQ(session.remaining(), 30);
    EXPECT_FALSE(session.isExpired());
}

} // namespace
} // namespace tolvane
