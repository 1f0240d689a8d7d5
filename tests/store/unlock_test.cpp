/*
 * Exercises how a StateStore judges unlock attempts, through the unlock flow, the plain password
 * check and the blocklist lock, and how a new password is taken over. The store shares one
 * PasswordManager and one AttemptTracker with the test, which reads from the tracker what was
 * counted and from the failures vector what was reported. Cooldowns and waiting times run on the
 * hand-driven clocks, so they pass when a test advances them and not in real time. Password
 * answers arrive through the event loop, so a test must pump it before it reads a result.
 */
#include "platform/app_paths.h"
#include "protection/attempt_tracker.h"
#include "protection/credential_store.h"
#include "protection/keychain_credential_store.h"
#include "protection/password_hash.h"
#include "protection/password_manager.h"
#include "store_fixture.h"

#include <QDir>
#include <QFile>

using namespace tolvane;
using test::StoreTest;

namespace {

class UnlockTest : public StoreTest {
protected:
    // With withPassword false the manager is still attached but holds no password, which is a
    // different case from a store without a manager.
    std::unique_ptr<StateStore> storeWith(const std::vector<UnlockMechanism>& mechanisms, qint64 delay = 30,
                                          bool withPassword = true)
    {
        AppState state;
        state.settings.unlockPolicy = UnlockPolicy{mechanisms, delay, 3}.normalized();
        auto store = makeStore(state);
        if (withPassword) {
            const QString salt = PasswordHash::generateSalt();
            manager.adopt(salt, *PasswordHash::hash(QStringLiteral("right"), salt));
        }
        store->setPasswordManager(&manager);
        store->setAttemptTracker(&tracker);
        return store;
    }

    // Submits and waits for the outcome.
    bool submit(StateStore& store, const QString& password, const QString& text)
    {
        // Empty until the callback has run, which keeps "not answered yet" apart from "refused". A
        // timeout fails the expectation below and then counts as refused.
        std::optional<bool> result;
        store.submitUnlock(password, text, [&](bool ok) { result = ok; });
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    PasswordManager manager{300};
    // Reads the same clocks as the store, so one tick moves the cooldown and the session alike.
    // The timers belong to the base class and so exist before this initializer uses them.
    AttemptTracker tracker{timers.monotonic(), timers.clock()};
};

} // namespace

TEST_F(UnlockTest, BeginReturnsTheFlowInProgress)
{
    auto store = storeWith({UnlockMechanism::Text});
    // A copy, so the comparison after three seconds shows that a second beginUnlock neither draws
    // a new phrase nor restarts the flow.
    const UnlockFlow first = store->beginUnlock();
    tick(*store, 3);
    EXPECT_TRUE(store->beginUnlock() == first);
    EXPECT_EQ(first.challenge.phrase.split(u' ').size(), 3);
    store->cancelUnlock();
    EXPECT_FALSE(store->unlock().has_value());
}

TEST_F(UnlockTest, PasswordAndPhrase)
{
    auto store = storeWith({UnlockMechanism::Password, UnlockMechanism::Text});
    const QString phrase = store->beginUnlock().challenge.phrase;
    // The password part is right and is remembered; the phrase alone fails, so the recorded reason
    // is "text".
    EXPECT_FALSE(submit(*store, QStringLiteral("right"), QStringLiteral("wrong words")));
    EXPECT_EQ(store->unlock()->error, std::optional<QString>(QStringLiteral("解锁短语不正确，请按原样抄写")));
    EXPECT_EQ(failures, std::vector<QString>{QStringLiteral("解锁短语错误")});
    ASSERT_EQ(tracker.recent().size(), 1u);
    EXPECT_EQ(tracker.recent()[0].reason, std::optional<QString>(QStringLiteral("text")));
    // The satisfied password part is not asked again; case and spacing of the phrase do not matter.
    EXPECT_TRUE(
        submit(*store, QString(), QStringLiteral("  ") + phrase.toUpper().replace(u' ', QStringLiteral("   "))));
    EXPECT_FALSE(store->unlock()->error.has_value());
    // Index 0 is the newest attempt: the failed one stood there before this success was added.
    EXPECT_TRUE(tracker.recent()[0].succeeded);
}

TEST_F(UnlockTest, WrongPasswordAndCooldown)
{
    auto store = storeWith({UnlockMechanism::Password});
    store->beginUnlock();
    // The third wrong password is still judged and reported as wrong. It starts the cooldown,
    // which shows only at the fourth submission.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(submit(*store, QStringLiteral("wrong"), QString()));
        EXPECT_EQ(store->unlock()->error, std::optional<QString>(QStringLiteral("解锁密码错误")));
    }
    EXPECT_EQ(failures.size(), 3u);
    // The right password is refused too, so an answer given during the cooldown does not reveal
    // whether a guess was correct.
    EXPECT_FALSE(submit(*store, QStringLiteral("right"), QString()));
    EXPECT_EQ(store->unlock()->error, std::optional<QString>(QStringLiteral("尝试过于频繁 · 请 30 秒后再试")));
    EXPECT_EQ(tracker.recent().size(), 3u); // not recorded
    // One second past the 30 of the cooldown.
    tick(*store, 31);
    EXPECT_TRUE(submit(*store, QStringLiteral(" right\t"), QString())); // trimmed as when it was set
}

// The cooldown's refusal tells of a wait: once the cooldown is over the flow's own status shows again, at the
// session's next tick. Another refusal stays until the next submission.
TEST_F(UnlockTest, ACooldownsRefusalLeavesTheFlowWhenTheCooldownEnds)
{
    auto store = storeWith({UnlockMechanism::Password});
    // The refusal is cleared by the session's tick, so this test needs a running session.
    store->startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Strict);
    store->beginUnlock();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(submit(*store, QStringLiteral("wrong"), QString()));
    EXPECT_FALSE(submit(*store, QStringLiteral("right"), QString()));
    ASSERT_EQ(store->unlock()->error, std::optional<QString>(QStringLiteral("尝试过于频繁 · 请 30 秒后再试")));
    // At 29 seconds the wait is not over and the text stays as it was written, still naming 30
    // seconds; the next two seconds bring it to 31 and past the end.
    tick(*store, 29);
    EXPECT_EQ(store->unlock()->error, std::optional<QString>(QStringLiteral("尝试过于频繁 · 请 30 秒后再试")));
    tick(*store, 2);
    EXPECT_FALSE(store->unlock()->error.has_value());
    // monotonic() returns the clock as a function, and the second pair of parentheses reads it.
    EXPECT_EQ(store->unlock()->status(timers.monotonic()()), QStringLiteral("还需：输入解锁密码"));

    // A wrong password is no wait, so 40 seconds of ticks leave its message in place.
    EXPECT_FALSE(submit(*store, QStringLiteral("wrong"), QString()));
    tick(*store, 40);
    EXPECT_EQ(store->unlock()->error, std::optional<QString>(QStringLiteral("解锁密码错误")));
}

TEST_F(UnlockTest, WaitingTimeIsMeasuredOnTheMonotonicClock)
{
    auto store = storeWith({UnlockMechanism::Password, UnlockMechanism::Delay}, 30);
    store->startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Strict);
    store->beginUnlock();
    // Setting the wall clock an hour on shortens nothing.
    timers.jump(std::chrono::hours(1));
    // 30 seconds of delay less the 10 ticked leave 20; had the jump of an hour counted, nothing
    // would remain.
    tick(*store, 10);
    EXPECT_EQ(store->unlock()->shownRemaining, std::optional<double>(20));
    // The password is accepted but the delay is still running, so the answer is false without an
    // error, and the tracker records no attempt.
    EXPECT_FALSE(submit(*store, QStringLiteral("right"), QString()));
    EXPECT_FALSE(store->unlock()->error.has_value());
    EXPECT_TRUE(tracker.recent().empty());
    // 10 and 20 seconds make up the full delay. The empty password then passes because the earlier
    // submission already satisfied that part.
    tick(*store, 20);
    EXPECT_EQ(store->unlock()->shownRemaining, std::optional<double>(0));
    EXPECT_TRUE(submit(*store, QString(), QString()));
}

TEST_F(UnlockTest, WithoutAPasswordTheChallengeFailsClosedWithoutCountingAttempts)
{
    auto store = storeWith({UnlockMechanism::Password}, 30, false);
    store->beginUnlock();
    // With no password to compare against, the answer must be a refusal: treating the part as met
    // would open the lock to any text. It is not the user's wrong guess, so neither the tracker
    // nor the failure callback hears of it.
    EXPECT_FALSE(submit(*store, QStringLiteral("anything"), QString()));
    EXPECT_EQ(store->unlock()->error, std::optional<QString>(QStringLiteral("未设置解锁密码")));
    EXPECT_TRUE(tracker.recent().empty());
    EXPECT_TRUE(failures.empty());
}

TEST_F(UnlockTest, AFlowBelongsToOneSession)
{
    auto store = storeWith({UnlockMechanism::Text});
    store->startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Strict);
    store->beginUnlock();
    // Grants the unlock directly, without answering the challenge, so that the strict session can
    // be terminated while the flow is still there.
    store->unlockSession();
    EXPECT_TRUE(store->terminateFocus());
    EXPECT_FALSE(store->unlock().has_value()); // ended with its session
    store->startFocus(1500, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
    store->beginUnlock();
    // Starts over a running session with no terminateFocus between, so it is the start itself that
    // must drop the old flow.
    store->startFocus(600, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::Strict);
    EXPECT_FALSE(store->unlock().has_value()); // a new session starts without it
}

TEST_F(UnlockTest, VerifyPasswordAndBlocklistLock)
{
    auto store = storeWith({UnlockMechanism::Password});
    // The lock takes effect as soon as the setting is on; no separate call to lock is needed.
    store->setSettings([](Settings& s) { s.lockBlacklist = true; });
    EXPECT_TRUE(store->blacklistLocked());
    std::optional<BlacklistUnlockResult> answer;
    store->unlockBlacklist(QStringLiteral("wrong"), [&](BlacklistUnlockResult r) { answer = r; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, BlacklistUnlockResult::WrongPassword);
    EXPECT_EQ(failures, std::vector<QString>{QStringLiteral("密码错误")});
    ASSERT_EQ(tracker.recent().size(), 1u);
    EXPECT_FALSE(tracker.recent()[0].succeeded);
    // Without the reset the next wait would end at once on the old answer.
    answer.reset();
    store->unlockBlacklist(QStringLiteral("right"), [&](BlacklistUnlockResult r) { answer = r; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, BlacklistUnlockResult::Unlocked);
    EXPECT_FALSE(store->blacklistLocked());
    EXPECT_TRUE(tracker.recent()[0].succeeded);
    // An unlocked list stays open until it is locked again, and the setting itself was never
    // switched off.
    store->relockBlacklist();
    EXPECT_TRUE(store->blacklistLocked());

    std::optional<bool> result;
    // This check has no flow to carry an error, so the refusal appears as a toast.
    store->verifyUnlockPassword(QStringLiteral("wrong"), [&](bool ok) { result = ok; });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(store->toast(), std::optional<QString>(QStringLiteral("解锁密码错误")));
    // Wrong, right, wrong: successes are recorded beside failures, and both kinds of check feed
    // the same tracker.
    EXPECT_EQ(tracker.recent().size(), 3u);
}

TEST_F(UnlockTest, TheBlocklistLockIsRefusedDuringTheCooldown)
{
    auto store = storeWith({UnlockMechanism::Password});
    store->setSettings([](Settings& s) { s.lockBlacklist = true; });
    // Makes one attempt and waits for its answer. The inside flag is true only during the call, so
    // a callback that ran before unlockBlacklist returned would fail the test; this covers the
    // refusal during the cooldown as well, which needs no password work.
    auto attempt = [&](const QString& password) {
        std::optional<BlacklistUnlockResult> answer;
        bool inside = true;
        store->unlockBlacklist(password, [&](BlacklistUnlockResult r) {
            EXPECT_FALSE(inside) << "answered inside the call";
            answer = r;
        });
        inside = false;
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        // The fallback matters only after a timeout, which has already failed the expectation
        // above.
        return answer.value_or(BlacklistUnlockResult::Unlocked);
    };
    EXPECT_FALSE(store->unlockCooldownText().has_value());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(attempt(QStringLiteral("wrong")), BlacklistUnlockResult::WrongPassword);
    EXPECT_EQ(store->unlockCooldownText(), std::optional<QString>(QStringLiteral("尝试过于频繁 · 请 30 秒后再试")));
    // Even the right password is not checked now, and the refusal is no further failed attempt.
    EXPECT_EQ(attempt(QStringLiteral("right")), BlacklistUnlockResult::CoolingDown);
    EXPECT_TRUE(store->blacklistLocked());
    EXPECT_EQ(tracker.recent().size(), 3u);
    EXPECT_EQ(failures.size(), 3u);
    // 30 less 12 seconds leave the 18 in the text: unlike a flow's stored error, this text is
    // worked out anew at each call.
    tick(*store, 12);
    EXPECT_EQ(store->unlockCooldownText(), std::optional<QString>(QStringLiteral("尝试过于频繁 · 请 18 秒后再试")));
    // 12 and 19 seconds make 31, just past the cooldown.
    tick(*store, 19);
    EXPECT_FALSE(store->unlockCooldownText().has_value());
    EXPECT_EQ(attempt(QStringLiteral("right")), BlacklistUnlockResult::Unlocked);
    EXPECT_FALSE(store->blacklistLocked());
}

TEST_F(UnlockTest, SettingThePasswordIsDebouncedAndLeavesNoTraceInTheState)
{
    // Starts without a password, so hasPassword can only become true through the typing below.
    auto store = storeWith({UnlockMechanism::Password}, 30, false);
    int changed = 0;
    QObject::connect(store.get(), &StateStore::passwordChanged, [&] { ++changed; });
    // Each text comes 300 ms after the one before, sooner than the debounce runs out, and so
    // replaces it.
    for (const QString& typed :
         {QStringLiteral("s"), QStringLiteral("se"), QStringLiteral("sec"), QStringLiteral("secr")}) {
        store->setUnlockPassword(typed);
        timers.advance(std::chrono::milliseconds(300));
    }
    // Together with the last 300 ms of the loop this makes 600 ms since "secr", enough for the
    // debounce to fire once.
    timers.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(test::waitUntil([&] { return changed == 1; }));
    EXPECT_TRUE(store->hasPassword());
    // An empty result means accepted: "secr" is the password, while the shorter "sec" typed on the
    // way is rejected.
    EXPECT_FALSE(manager.checkPassword(QStringLiteral("secr")).has_value());
    EXPECT_TRUE(manager.checkPassword(QStringLiteral("sec")).has_value());

    store->setUnlockPassword(QStringLiteral("abc")); // too short: the password in force stays
    timers.advance(std::chrono::milliseconds(600));
    // A refused text gives no change to wait for, so the test waits for the work itself.
    store->waitForPasswordWork();
    EXPECT_TRUE(store->hasPassword());

    // Written out now, so the file can be searched for the plain password; the settings field must
    // be empty as well.
    store->save();
    QFile file(store->fileUrl());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_FALSE(saved.contains("secr"));
    EXPECT_TRUE(store->state().settings.unlockPassword.isEmpty());

    // Blank text counts as empty and removes the password, whereas the short "abc" left it alone.
    store->setUnlockPassword(QStringLiteral(" \t "));
    timers.advance(std::chrono::milliseconds(600));
    ASSERT_TRUE(test::waitUntil([&] { return changed == 2; }));
    EXPECT_FALSE(store->hasPassword());
}

// Credentials that could not be read at start (a keyring that answered late) are tried again by each
// check; while they stay unreadable the right password is not called wrong and no attempt is counted.
TEST_F(UnlockTest, UnreadableCredentialsAreRetriedAndNeverCountAsAWrongPassword)
{
    // Opening a folder as a file fails, which stands in for credentials that exist but cannot be
    // read.
    const QString path = home.file(QStringLiteral("credentials.json"));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be
    // Declared before the store, so it is destroyed after the store that holds a pointer to it.
    PasswordManager locked(300, std::make_unique<CredentialStore>(path, nullptr));
    ASSERT_TRUE(locked.loadFailed());
    AppState state;
    state.settings.unlockPolicy = UnlockPolicy{{UnlockMechanism::Password}, 30, 3}.normalized();
    state.settings.lockBlacklist = true;
    auto store = makeStore(state);
    store->setPasswordManager(&locked);
    store->setAttemptTracker(&tracker);

    std::optional<BlacklistUnlockResult> blocklistAnswer;
    // Runs one of the three ways to check a password, chosen by name, and reduces its answer to a
    // bool. The blocklist's full answer is also kept, because a bool cannot tell Unavailable from
    // WrongPassword.
    const auto check = [&](const char* how) {
        std::optional<bool> result;
        const std::string name(how);
        if (name == "challenge") {
            store->beginUnlock();
            store->submitUnlock(QStringLiteral("right"), QString(), [&](bool ok) { result = ok; });
        } else if (name == "verify") {
            store->verifyUnlockPassword(QStringLiteral("right"), [&](bool ok) { result = ok; });
        } else {
            store->unlockBlacklist(QStringLiteral("right"), [&](BlacklistUnlockResult r) {
                blocklistAnswer = r;
                result = r == BlacklistUnlockResult::Unlocked;
            });
        }
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); })) << how;
        return result.value_or(false);
    };
    for (const char* how : {"challenge", "verify", "blocklist"}) {
        // The verify and blocklist checks show the same text, so a toast left by the first would
        // hide a missing one from the second.
        store->clearToast();
        EXPECT_FALSE(check(how)) << how;
        const QString unavailable = QStringLiteral("暂时无法验证解锁密码，请稍后再试");
        if (std::string(how) == "challenge")
            EXPECT_EQ(store->unlock()->error, std::optional<QString>(unavailable));
        else
            EXPECT_EQ(store->toast(), std::optional<QString>(unavailable)) << how;
        // Ends the flow of the challenge, so the checks after it run without one.
        store->cancelUnlock();
    }
    EXPECT_EQ(blocklistAnswer, std::optional(BlacklistUnlockResult::Unavailable)); // not called wrong
    EXPECT_TRUE(tracker.recent().empty());
    EXPECT_TRUE(failures.empty());

    // The keyring answers now: the next check reads the credentials and judges the password.
    ASSERT_TRUE(QDir(path).removeRecursively());
    const QString salt = PasswordHash::generateSalt();
    // Saved through a separate CredentialStore, so the manager can learn of the credentials only
    // by reading the file again. save returns a value on failure, hence ASSERT_FALSE.
    ASSERT_FALSE(
        CredentialStore(path, nullptr).save(Credentials{salt, *PasswordHash::hash(QStringLiteral("right"), salt)}));
    // The challenge comes first and so triggers the new read; the other two then find the
    // credentials loaded.
    for (const char* how : {"challenge", "verify", "blocklist"})
        EXPECT_TRUE(check(how)) << how;
    EXPECT_FALSE(locked.loadFailed());
}

// Checks asked for while one is running are refused, so no burst of guesses slips past the cooldown.
TEST_F(UnlockTest, OnlyOneVerifyRunsAtATime)
{
    auto store = storeWith({UnlockMechanism::Password});
    int answered = 0;
    int accepted = 0;
    // The event loop does not run between these calls, so the first check is still open when the
    // other five arrive.
    for (int i = 0; i < 6; ++i)
        store->verifyUnlockPassword(QStringLiteral("wrong"), [&](bool ok) {
            ++answered;
            accepted += ok ? 1 : 0;
        });
    // Refused checks are answered too, so a caller is not left waiting; all six must come back.
    ASSERT_TRUE(test::waitUntil([&] { return answered == 6; }));
    EXPECT_EQ(accepted, 0);
    // Only the first check was judged. Had all six counted, the third would already have started a
    // cooldown.
    EXPECT_EQ(tracker.recent().size(), 1u);
    EXPECT_EQ(failures.size(), 1u);
}
