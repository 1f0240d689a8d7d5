/*
 * Checks how an unlock flow and a point in time become the parts, status line and readiness of the
 * unlock screen. The flows are built directly from a policy, without a store or timers, and time
 * is passed in as a plain number of seconds. Since the layout is computed afresh from these two
 * inputs, a test can jump to whatever moment it needs.
 */
#include "ui/unlock/challenge_layout.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The challenge starts at 100.0, so the default delay of 30 ends at 130.0. The times used in the
// tests below are chosen around these two values.
UnlockFlow flowOf(std::vector<UnlockMechanism> mechanisms, qint64 delay = 30)
{
    const UnlockPolicy policy = UnlockPolicy{std::move(mechanisms), delay, 3}.normalized();
    return UnlockFlow{UnlockChallenge(policy, 100.0, QStringLiteral("alpha beta gamma")), {}, {}};
}

} // namespace

TEST(ChallengeLayout, NoFlowShowsNothing)
{
    // A missing flow gives the default layout and still counts as ready, since there is nothing to
    // wait for.
    EXPECT_EQ(ChallengeLayout::of(std::nullopt, 0), ChallengeLayout{});
    EXPECT_TRUE(unlockReady(std::nullopt, 0));
}

TEST(ChallengeLayout, PartsFollowThePolicyAndWhatIsSatisfied)
{
    using M = UnlockMechanism;
    struct Case {
        const char* name;
        UnlockFlow flow;
        bool password, phrase;
        int phrasePad;
        bool delay;
        const char* status;
    };
    // The flags are set by hand to stand for parts already passed, which must then vanish from
    // both the layout and the status.
    UnlockFlow satisfied = flowOf({M::Password, M::Text, M::Delay});
    satisfied.challenge.passwordSatisfied = true;
    satisfied.challenge.textSatisfied = true;
    UnlockFlow phraseOnly = flowOf({M::Text});
    // The padding above the phrase follows the policy, not what is still visible: it stays 10 in
    // the last row, where the password is satisfied and hidden. Outstanding parts are joined in
    // the status by a dot.
    const Case cases[] = {
        {"password", flowOf({M::Password}), true, false, 10, false, "还需：输入解锁密码"},
        {"delay", flowOf({M::Delay}), false, false, 0, true, "还需：等待 30 秒"},
        {"password and delay", flowOf({M::Password, M::Delay}), true, false, 10, true,
         "还需：输入解锁密码 · 等待 30 秒"},
        {"phrase", phraseOnly, false, true, 0, false, "还需：抄写解锁短语"},
        {"all, satisfied", satisfied, false, false, 10, true, "还需：等待 30 秒"},
    };
    for (const Case& c : cases) {
        const ChallengeLayout l = ChallengeLayout::of(c.flow, 100.0);
        EXPECT_TRUE(l.visible) << c.name;
        EXPECT_EQ(l.password, c.password) << c.name;
        EXPECT_EQ(l.phrase, c.phrase) << c.name;
        EXPECT_EQ(l.phraseTopPadding, c.phrasePad) << c.name;
        EXPECT_EQ(l.delay, c.delay) << c.name;
        EXPECT_EQ(l.status, QString::fromUtf8(c.status)) << c.name;
        EXPECT_FALSE(l.statusIsError) << c.name;
    }
}

TEST(ChallengeLayout, DelayLineRoundsUpAndEnds)
{
    const UnlockFlow flow = flowOf({UnlockMechanism::Delay}, 30);
    // At 117.7 there are 12.3 seconds left, shown as 13; at 129.8 the last 0.2 still shows as 1.
    // Waiting ends exactly at 130.0, so the line never reads 0 while the unlock is held back.
    const std::tuple<double, bool, const char*, bool> cases[] = {
        {100.0, true, "30 秒", false}, {117.7, true, "13 秒", false}, {129.8, true, "1 秒", false},
        {130.0, false, "", true},      {500.0, false, "", true},
    };
    for (const auto& [now, waiting, seconds, ready] : cases) {
        const ChallengeLayout l = ChallengeLayout::of(flow, now);
        EXPECT_EQ(l.waiting, waiting) << now;
        EXPECT_EQ(l.delaySeconds, QString::fromUtf8(seconds)) << now;
        EXPECT_EQ(unlockReady(flow, now), ready) << now;
    }
    EXPECT_EQ(ChallengeLayout::of(flow, 130.0).status, QStringLiteral("还需：等待已结束"));
}

TEST(ChallengeLayout, ErrorReplacesTheStatus)
{
    UnlockFlow flow = flowOf({UnlockMechanism::Password});
    flow.error = QStringLiteral("解锁密码错误");
    const ChallengeLayout l = ChallengeLayout::of(flow, 100.0);
    EXPECT_EQ(l.status, QStringLiteral("解锁密码错误"));
    EXPECT_TRUE(l.statusIsError);
    // An error takes over the status text only; the password field must stay so that the user can
    // try again.
    EXPECT_TRUE(l.password);
    EXPECT_TRUE(unlockReady(flow, 100.0)); // no waiting time: the press decides
}
