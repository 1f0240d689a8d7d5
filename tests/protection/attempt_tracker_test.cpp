/*
 * Drives an AttemptTracker with a hand-moved clock to fix its rules: three failures within 300
 * seconds start a 30-second cooldown, a success ends it, and the newest 50 attempts are kept.
 * Window and cooldown follow the monotonic source, the stamp on an attempt the wall clock; both
 * come from one FakeClock, so no test has to sleep.
 */
#include "protection/attempt_tracker.h"

#include "fake_clock.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class AttemptTrackerTest : public testing::Test {
protected:
    // Records failures at the given seconds after the start.
    void failAt(std::initializer_list<double> seconds)
    {
        // The seconds count from the call and must ascend, as each is turned into a step from the
        // one before: 0, 100, 299 advances by 0, 100 and 199.
        double at = 0;
        for (const double when : seconds) {
            clock.advance(when - at);
            at = when;
            tracker.record(false, QStringLiteral("password"));
        }
    }

    // Must stay above tracker, whose initializer takes its sources from it.
    test::FakeClock clock;
    AttemptTracker tracker{clock.monotonic(), clock.wall()};
};

TEST_F(AttemptTrackerTest, ThirdFailureWithinTheWindowStartsACooldown)
{
    failAt({0, 100, 299});
    EXPECT_EQ(tracker.recentFailureCount(), 3);
    EXPECT_DOUBLE_EQ(tracker.cooldownRemaining(), 30);
    EXPECT_TRUE(tracker.isCoolingDown());
    clock.advance(31);
    EXPECT_EQ(tracker.cooldownRemaining(), 0);
    EXPECT_FALSE(tracker.isCoolingDown());
}

TEST_F(AttemptTrackerTest, FailuresOutsideTheWindowDoNotCount)
{
    // At 301 the failure from second 0 is 301 seconds old, which leaves two, one short of a
    // cooldown.
    failAt({0, 100, 301});
    EXPECT_EQ(tracker.recentFailureCount(), 2);
    EXPECT_FALSE(tracker.isCoolingDown());
}

TEST_F(AttemptTrackerTest, FailureExactlyAtTheWindowEdgeStillCounts)
{
    failAt({0});
    clock.advance(300);
    EXPECT_EQ(tracker.recentFailureCount(), 1);
    clock.advance(0.001);
    EXPECT_EQ(tracker.recentFailureCount(), 0);
}

TEST_F(AttemptTrackerTest, SuccessEndsTheCooldownButEarlierFailuresStillCount)
{
    failAt({0, 1, 2});
    tracker.record(true);
    EXPECT_EQ(tracker.cooldownRemaining(), 0);
    // The success did not erase the three failures, so this fourth one is enough for a new
    // cooldown.
    tracker.record(false, QStringLiteral("text"));
    EXPECT_DOUBLE_EQ(tracker.cooldownRemaining(), 30);
}

TEST_F(AttemptTrackerTest, FurtherFailureRestartsTheCooldown)
{
    failAt({0, 1, 2});
    clock.advance(10);
    // 20 seconds were left here; the failure sets the full 30 again.
    tracker.record(false, QStringLiteral("password"));
    EXPECT_DOUBLE_EQ(tracker.cooldownRemaining(), 30);
}

TEST_F(AttemptTrackerTest, WallClockSetForwardDoesNotEndTheCooldown)
{
    failAt({0, 1, 2});
    // An hour exceeds both window and cooldown, so reading the wall clock for either would fail
    // the checks.
    clock.setWallForward(3600);
    EXPECT_TRUE(tracker.isCoolingDown());
    EXPECT_EQ(tracker.recentFailureCount(), 3);
}

TEST_F(AttemptTrackerTest, KeepsTheNewestFiftyAttempts)
{
    // 51 records are one more than is kept: 0 drops out, and the newest, 50, comes first. Even
    // numbers are successes, and their reason is kept too.
    for (int i = 0; i < 51; ++i) {
        clock.advance(1);
        tracker.record(i % 2 == 0, QString::number(i));
    }
    const std::vector<UnlockAttempt> recent = tracker.recent();
    ASSERT_EQ(recent.size(), 50u);
    EXPECT_EQ(recent.front().reason, QStringLiteral("50"));
    EXPECT_EQ(recent.back().reason, QStringLiteral("1"));
    EXPECT_EQ(recent.front().at, clock.wallNow());
    EXPECT_EQ(recent.front().id.size(), 36);
    EXPECT_NE(recent.front().id, recent[1].id);
}

TEST_F(AttemptTrackerTest, SummaryAndClear)
{
    failAt({0, 1});
    tracker.record(true);
    EXPECT_EQ(tracker.summary(), (AttemptTracker::Summary{2, 1, false}));
    tracker.record(false, QStringLiteral("text"));
    EXPECT_TRUE(tracker.summary().coolingDown);
    tracker.clear();
    EXPECT_EQ(tracker.summary(), (AttemptTracker::Summary{0, 0, false}));
    EXPECT_TRUE(tracker.recent().empty());
}

TEST(UnlockAttempt, ReadsStrictly)
{
    const UnlockAttempt attempt{QStringLiteral("ID"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), false,
                                QStringLiteral("text")};
    EXPECT_EQ(UnlockAttempt::fromJson(attempt.toJson()), attempt);
    UnlockAttempt success = attempt;
    // An absent reason just leaves its key out, while an object without succeeded is refused as a
    // whole.
    success.reason.reset();
    EXPECT_FALSE(success.toJson().contains(QStringLiteral("reason")));
    QJsonObject missing = attempt.toJson();
    missing.remove(QStringLiteral("succeeded"));
    EXPECT_FALSE(UnlockAttempt::fromJson(missing));
}

} // namespace
} // namespace tolvane
