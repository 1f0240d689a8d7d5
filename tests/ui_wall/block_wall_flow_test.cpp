/*
 * Drives BlockWallFlow against a StateStore, with timers the tests advance by hand and a payment
 * draw they choose. A typical case opens an unlock attempt, confirms it, advances 1100 ms to the
 * payment's outcome and, after a success, 900 ms more to the closing of the wall. Around that path
 * the tests hide the wall, replace the session or the attempt, or destroy the flow, and then check
 * what the store still holds.
 */
#include "support/screen_fixture.h"
#include "ui/wall/block_wall_flow.h"

using namespace tolvane;
using namespace std::chrono_literals;
using PayState = BlockWallFlow::PayState;

namespace {

// Members declared here are destroyed before those of the base class, so the flow is gone before
// the timers its seams point at.
class BlockWallFlowTest : public test::ScreenTest {
protected:
    // A forced session with the given unlock policy, its wall showing a blocked application.
    BlockWallFlow& forcedWall(std::vector<UnlockMechanism> mechanisms = {UnlockMechanism::Password}, qint64 delay = 30)
    {
        AppState state;
        state.settings.forcedFocus = true;
        state.settings.unlockPolicy = UnlockPolicy{std::move(mechanisms), delay, 3}.normalized();
        StateStore& s = makeStore(state);
        setPassword(QStringLiteral("right"));
        s.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Regret);
        s.openWall(QStringLiteral("Game"), BlockKind::App);
        // The flow comes last, on a store whose session is running and whose wall is already open,
        // so it has to cope with a wall it did not see opening.
        return makeFlow();
    }

    BlockWallFlow& makeFlow()
    {
        BlockWallSeams seams;
        seams.monotonic = timers.monotonic();
        seams.timers = &timers;
        // Captures the fixture and reads nextDraw when the draw is made, so a test can pick the
        // outcome after it has confirmed.
        seams.draw = [this] { return nextDraw; };
        flow = std::make_unique<BlockWallFlow>(*store, seams);
        return *flow;
    }

    // Confirms and waits until the store's answer has arrived.
    static void confirm(BlockWallFlow& f)
    {
        f.confirmUnlock();
        // A failed ASSERT only leaves this function, which is why callers wrap confirm in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(test::waitUntil([&] { return !f.checking(); }));
    }

    // Payments succeed by default; the tests below show 0.3 still failing and 0.31 passing.
    double nextDraw = 1.0;
    std::unique_ptr<BlockWallFlow> flow;
};

} // namespace

TEST_F(BlockWallFlowTest, TemporaryReleaseHandsOverTheLabelAndChangesNothingElse)
{
    AppState state;
    state.blocklist.apps = {{QStringLiteral("a"), QStringLiteral("Game"), QStringLiteral("game"), {}, true, 0}};
    StateStore& s = makeStore(state);
    s.startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Regret);
    s.openWall(QStringLiteral("Game"), BlockKind::App);
    BlockWallFlow& f = makeFlow();
    // Copied once the session runs and the wall is open, so the comparison at the end isolates
    // what the release itself changed. The wall and the toast are read separately from this state.
    const AppState before = s.state();

    f.openReason();
    f.setReason(QStringLiteral("要查资料"));
    // Cancelling closes the question but keeps the typed text; a new wall is what clears it.
    f.cancelReason();
    EXPECT_FALSE(f.askReason());
    f.openReason();
    EXPECT_EQ(f.reason(), QStringLiteral("要查资料")); // typed before, kept
    f.confirmReason();
    EXPECT_FALSE(s.wall().has_value());
    EXPECT_EQ(s.toast(), std::optional<QString>(QStringLiteral("已临时解除 5 分钟：Game")));
    EXPECT_TRUE(s.state() == before);

    // The next wall starts afresh.
    s.openWall(QStringLiteral("Game"), BlockKind::App);
    EXPECT_FALSE(f.askReason());
    EXPECT_TRUE(f.reason().isEmpty());
}

TEST_F(BlockWallFlowTest, PenaltyRefusalsFailureRetryAndSuccess)
{
    BlockWallFlow& f = forcedWall();
    f.openUnlock();
    ASSERT_TRUE(store->unlock().has_value());
    EXPECT_TRUE(f.unlockReady()); // no waiting time: the typed password is checked on confirmation

    f.setUnlockPass(QStringLiteral("wrong"));
    ASSERT_NO_FATAL_FAILURE(confirm(f));
    EXPECT_EQ(f.payState(), PayState::Idle);
    EXPECT_EQ(f.unlockPass(), QStringLiteral("wrong")); // kept for correcting
    EXPECT_EQ(store->unlock()->error, std::optional<QString>(QStringLiteral("解锁密码错误")));
    // The second and third wrong confirmations use up the three tries the policy in forcedWall
    // allows.
    ASSERT_NO_FATAL_FAILURE(confirm(f));
    ASSERT_NO_FATAL_FAILURE(confirm(f));
    // Three failures: now throttled, even with the right password.
    f.setUnlockPass(QStringLiteral("right"));
    ASSERT_NO_FATAL_FAILURE(confirm(f));
    EXPECT_EQ(store->unlock()->error, std::optional<QString>(QStringLiteral("尝试过于频繁 · 请 30 秒后再试")));
    EXPECT_EQ(f.payState(), PayState::Idle);
    // Still three: the throttled confirmation was refused without being recorded as another
    // failure.
    EXPECT_EQ(failures.size(), 3u);

    // One second past the 30 the message asked for, and the same right password is now accepted.
    advance(31s);
    ASSERT_NO_FATAL_FAILURE(confirm(f));
    EXPECT_EQ(f.payState(), PayState::Processing);
    f.confirmUnlock(); // a second press while processing does nothing
    EXPECT_EQ(tracker.recent().size(), 4u);

    // Set after the payment began, which also shows that the draw is made when the payment settles
    // and not when it is confirmed.
    nextDraw = 0.3; // exactly 0.3 fails
    // 1099 ms and then 1 ms pin the processing time to exactly 1100 ms.
    advance(1099ms);
    EXPECT_EQ(f.payState(), PayState::Processing);
    advance(1ms);
    EXPECT_EQ(f.payState(), PayState::Fail);
    EXPECT_TRUE(store->state().focusSession.forced);
    ASSERT_TRUE(store->unlock().has_value()); // kept, with its password verified
    EXPECT_TRUE(store->unlock()->challenge.passwordSatisfied);

    f.retry();
    EXPECT_EQ(f.payState(), PayState::Idle);
    EXPECT_EQ(f.unlockPass(), QStringLiteral("right"));
    f.setPayMethod(BlockWallFlow::PayMethod::Alipay);
    f.setUnlockPass(QString()); // nothing to type again
    ASSERT_NO_FATAL_FAILURE(confirm(f));
    EXPECT_EQ(f.payState(), PayState::Processing);
    nextDraw = 0.31;
    advance(1100ms);
    EXPECT_EQ(f.payState(), PayState::Success);
    EXPECT_FALSE(store->state().focusSession.forced);
    EXPECT_FALSE(store->state().focusSession.locked);
    EXPECT_FALSE(store->unlock().has_value());
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("支付成功 · 已解除严格模式")));
    EXPECT_TRUE(store->wall().has_value());
    // The session is released at once on success, while the wall stays for another 900 ms (899 +
    // 1) with the success on it.
    advance(899ms);
    EXPECT_TRUE(store->wall().has_value());
    advance(1ms);
    EXPECT_FALSE(store->wall().has_value());
    EXPECT_FALSE(f.askUnlock());
    EXPECT_TRUE(store->state().focusSession.isActive()); // released, not ended
}

TEST_F(BlockWallFlowTest, AnAttemptBegunElsewhereIsAdoptedAndAWaitKeepsConfirmationOff)
{
    BlockWallFlow& f = forcedWall({UnlockMechanism::Delay}, 10);
    const UnlockFlow begun = store->beginUnlock(); // as the focus screen would
    advance(4s);
    f.openUnlock();
    EXPECT_TRUE(store->unlock()->challenge == begun.challenge);
    EXPECT_FALSE(f.unlockReady());
    // The wait counts from beginUnlock: 4 s + 5 s = 9 s is too early, and one more second
    // completes the 10. Had openUnlock begun an attempt of its own, confirmation would stay off
    // until 14 s.
    advance(5s);
    EXPECT_FALSE(f.unlockReady());
    advance(1s);
    EXPECT_TRUE(f.unlockReady());
    ASSERT_NO_FATAL_FAILURE(confirm(f));
    EXPECT_EQ(f.payState(), PayState::Processing);
}

TEST_F(BlockWallFlowTest, HidingTheWallCancelsAnAttemptThatIsNotBeingPaid)
{
    BlockWallFlow& f = forcedWall();
    f.openUnlock();
    f.setUnlockPass(QStringLiteral("typed"));
    // No payment is running, so closing the wall drops the attempt this flow opened, and the typed
    // password goes with it.
    store->closeWall();
    EXPECT_FALSE(store->unlock().has_value());
    store->openWall(QStringLiteral("Game"), BlockKind::App);
    EXPECT_FALSE(f.askUnlock());
    EXPECT_TRUE(f.unlockPass().isEmpty());

    // The focus screen's attempt is left alone when the wall never opened its own flow.
    store->beginUnlock();
    store->closeWall();
    EXPECT_TRUE(store->unlock().has_value());
}

TEST_F(BlockWallFlowTest, ANewBlockKeepsTheFlowButSuccessClosesOnlyTheWallItWasConfirmedOn)
{
    BlockWallFlow& f = forcedWall();
    f.openUnlock();
    f.setUnlockPass(QStringLiteral("right"));
    ASSERT_NO_FATAL_FAILURE(confirm(f));
    ASSERT_EQ(f.payState(), PayState::Processing);
    // Opening a wall over the one already showing swaps its label without a close in between, so
    // the flow carries on.
    store->openWall(QStringLiteral("a.example"), BlockKind::Website);
    EXPECT_TRUE(f.askUnlock());
    EXPECT_EQ(f.payState(), PayState::Processing);
    advance(1100ms);
    EXPECT_EQ(f.payState(), PayState::Success);
    // The delayed close comes due here but finds a different wall from the one confirmed on. It
    // ends the unlock view and leaves the new wall standing.
    advance(900ms);
    EXPECT_FALSE(f.askUnlock());
    ASSERT_TRUE(store->wall().has_value());
    EXPECT_EQ(store->wall()->label, QStringLiteral("a.example"));
}

TEST_F(BlockWallFlowTest, APaymentSettlingOnAHiddenWallReleasesButClosesNothing)
{
    BlockWallFlow& f = forcedWall();
    f.openUnlock();
    f.setUnlockPass(QStringLiteral("right"));
    ASSERT_NO_FATAL_FAILURE(confirm(f));
    store->closeWall();
    EXPECT_TRUE(store->unlock().has_value()); // a payment in progress keeps its attempt
    advance(500ms);
    store->openWall(QStringLiteral("Other"), BlockKind::App); // a new wall, started afresh
    EXPECT_FALSE(f.askUnlock());
    // 500 ms + 600 ms reach the 1100 ms counted from the confirmation, so hiding the wall did not
    // restart or stop the payment.
    advance(600ms);
    EXPECT_FALSE(store->state().focusSession.forced);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("支付成功 · 已解除严格模式")));
    // The new wall shows nothing of the earlier payment; its result reaches the user through the
    // toast alone.
    EXPECT_EQ(f.payState(), PayState::Idle);
    // Well past the 900 ms after which a success would close its own wall.
    advance(2s);
    EXPECT_TRUE(store->wall().has_value());
}

TEST_F(BlockWallFlowTest, APaymentForAnEndedOrReplacedSessionReleasesNothing)
{
    BlockWallFlow& f = forcedWall();
    f.openUnlock();
    f.setUnlockPass(QStringLiteral("right"));
    ASSERT_NO_FATAL_FAILURE(confirm(f));
    // The session runs out and a new forced one starts while the payment is processing.
    store->endSession(false);
    store->startFocus(900, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Strict);
    advance(1100ms);
    // The replacement session is forced too, so a payment applied to the wrong session would show
    // up as a cleared flag. The Strict level tells it from the first session, which was Regret.
    EXPECT_TRUE(store->state().focusSession.forced);
    EXPECT_EQ(store->state().focusSession.protection, ProtectionLevel::Strict);
    EXPECT_FALSE(f.askUnlock());
    EXPECT_NE(store->toast(), std::optional<QString>(QStringLiteral("支付成功 · 已解除严格模式")));
    advance(2s);
    EXPECT_TRUE(store->wall().has_value());
}

// Another screen gave up the attempt and began its own while the payment was processing: the payment has
// nothing left to release, offers no retry against an attempt it never answered and leaves that one alone.
TEST_F(BlockWallFlowTest, APaymentWhoseAttemptWasReplacedReleasesNothingAndLeavesTheNewAttempt)
{
    // Covers a draw that would succeed and one that would fail; both must end the same way.
    for (const double draw : {0.9, 0.1}) {
        SCOPED_TRACE(draw);
        BlockWallFlow& f = forcedWall();
        f.openUnlock();
        f.setUnlockPass(QStringLiteral("right"));
        ASSERT_NO_FATAL_FAILURE(confirm(f));
        ASSERT_EQ(f.payState(), PayState::Processing);
        store->cancelUnlock();
        const UnlockFlow replacement = store->beginUnlock();
        nextDraw = draw;
        advance(1100ms);
        EXPECT_TRUE(store->state().focusSession.forced);
        EXPECT_FALSE(f.askUnlock());
        EXPECT_EQ(f.payState(), PayState::Idle);
        ASSERT_TRUE(store->unlock().has_value());
        // Compares the challenge as well, since an attempt merely being present could be a third
        // one begun by the flow.
        EXPECT_TRUE(store->unlock()->challenge == replacement.challenge);
        EXPECT_NE(store->toast(), std::optional<QString>(QStringLiteral("支付成功 · 已解除严格模式")));
        // The flow refers to the current store, and the next pass makes another, so the flow is
        // dropped first.
        flow.reset();
    }
}

TEST_F(BlockWallFlowTest, ADestroyedWallLeavesNoDelayedWork)
{
    BlockWallFlow& f = forcedWall();
    f.openUnlock();
    f.setUnlockPass(QStringLiteral("right"));
    ASSERT_NO_FATAL_FAILURE(confirm(f));
    flow.reset();
    // Longer than 1100 ms + 900 ms, so a timer that outlived the flow would have released the
    // session and closed the wall by now.
    advance(3s);
    EXPECT_TRUE(store->state().focusSession.forced);
    EXPECT_TRUE(store->wall().has_value());
}
