// The early-unlock flow, the unlock password and the blocklist lock of the store.
#include "store/state_store.h"

#include "base/text.h"
#include "protection/attempt_tracker.h"
#include "protection/password_constants.h"
#include "protection/password_hash.h"
#include "protection/password_manager.h"

#include <cmath>

#include <QThreadPool>

namespace tolvane {
namespace {

// setUnlockPassword holds a typed password this long before applyPendingPassword hashes and stores
// it.
constexpr std::chrono::milliseconds passwordDelay{600};
const QString unavailableText = QStringLiteral("暂时无法验证解锁密码，请稍后再试");

// Outcomes reach the caller from the event loop, never inside the call that asked.
void deliver(QObject* context, const StateStore::Done& done, bool result)
{
    // The queued call is bound to the context object, so Qt discards it if that object is
    // destroyed first.
    if (done)
        QMetaObject::invokeMethod(
            context, [done, result] { done(result); }, Qt::QueuedConnection);
}

} // namespace

// Callers change a copy of the flow and hand it over whole, so a listener to unlockChanged sees a
// finished state, not one half edited.
void StateStore::publishUnlock(const UnlockFlow& flow)
{
    m_unlock = flow;
    Q_EMIT unlockChanged();
}

// A flow belongs to the session it was opened for: a satisfied flow must never release a later one.
void StateStore::dropUnlock()
{
    if (!m_unlock && !m_unlockChecking)
        return;
    m_unlock.reset();
    // Makes the answer of a password check still in flight stale: submitUnlock's callback compares
    // its own serial with this one and reports false instead of touching a flow opened later.
    ++m_unlockSerial;
    m_unlockChecking = false;
    Q_EMIT unlockChanged();
}

// Each call is counted, but a flow already in progress is returned as it is. A second screen thus
// joins the same challenge, with its start time and any mechanism already satisfied.
const UnlockFlow& StateStore::beginUnlock()
{
    ++m_unlockOpenings;
    if (!m_unlock)
        publishUnlock(UnlockFlow{UnlockChallenge(m_state.settings.unlockPolicy, m_monotonic()), {}, {}});
    return *m_unlock;
}

void StateStore::cancelUnlock()
{
    dropUnlock();
}

std::optional<QString> StateStore::cooldownText() const
{
    if (!m_attemptTracker || !m_attemptTracker->isCoolingDown())
        return std::nullopt;
    // Rounded up so the text does not promise too early an end: 12.3 seconds left reads as 13, and
    // the last fraction of a second as 1 rather than 0.
    const auto seconds = qint64(std::ceil(m_attemptTracker->cooldownRemaining()));
    return QStringLiteral("尝试过于频繁 · 请 %1 秒后再试").arg(seconds);
}

void StateStore::recordAttempt(bool succeeded, std::optional<QString> reason)
{
    if (m_attemptTracker)
        m_attemptTracker->record(succeeded, std::move(reason));
}

// Judges a password on the worker and posts the verdict back through the event loop, so `then` may
// use the store's members without locking. With no password set the answer is Wrong. Counting the
// attempt is left to the caller, since Unavailable must not count as a failure.
void StateStore::matchPassword(const QString& password, std::function<void(PasswordMatch)> then)
{
    PasswordManager* manager = m_passwordManager;
    if (!manager || !manager->isSet()) {
        QMetaObject::invokeMethod(
            this, [then] { then(PasswordMatch::Wrong); }, Qt::QueuedConnection);
        return;
    }
    m_passwordWorker->start([this, manager, password, then] {
        // Credentials that could not be read at start (a keyring answering late) are tried again; while
        // they stay unreadable no typed password can be judged, right or wrong.
        PasswordMatch match = PasswordMatch::Unavailable;
        if (!manager->loadFailed() || manager->retryLoad()) {
            // The result holds an error or nothing, so an empty one means the password matched.
            const PasswordResult result = manager->verify(password);
            if (!result)
                match = PasswordMatch::Matches;
            else if (*result != PasswordError::CredentialsUnavailable)
                match = PasswordMatch::Wrong;
        }
        QMetaObject::invokeMethod(
            this, [then, match] { then(match); }, Qt::QueuedConnection);
    });
}

// Tests what needs no hashing first: a missing or busy flow, a cooldown, a password not needed or
// not set. Only then is the worker asked. `done` gets true only when the whole challenge is
// complete, so a right password with another mechanism still open gives false.
void StateStore::submitUnlock(const QString& password, const QString& text, Done done)
{
    if (!m_unlock || m_unlockChecking) {
        deliver(this, done, false);
        return;
    }
    if (const auto cooling = cooldownText()) {
        UnlockFlow flow = *m_unlock;
        flow.error = cooling;
        // Kept so that refreshUnlock can recognise this very message later and clear it, while a
        // wrong-password or wrong-text message stays.
        m_cooldownRefusal = cooling;
        publishUnlock(flow);
        deliver(this, done, false);
        return;
    }
    const UnlockChallenge& challenge = m_unlock->challenge;
    if (!challenge.requiresMechanism(UnlockMechanism::Password) || challenge.passwordSatisfied) {
        // The true is no verdict: continueUnlock looks at it only while a required password is
        // still unsatisfied, which was ruled out just above.
        continueUnlock(true, text, done);
        return;
    }
    // Without a password the challenge cannot be met; that is no failed attempt of the user's.
    if (!hasPassword()) {
        UnlockFlow flow = *m_unlock;
        flow.error = QStringLiteral("未设置解锁密码");
        publishUnlock(flow);
        deliver(this, done, false);
        return;
    }
    // Turns away a second submission until the answer arrives; the serial ties that answer to this
    // flow.
    m_unlockChecking = true;
    const quint64 serial = m_unlockSerial;
    matchPassword(password, [this, serial, text, done](PasswordMatch match) {
        if (serial != m_unlockSerial || !m_unlock) { // the flow was dropped meanwhile
            // This already runs from the event loop, so `done` is called directly instead of being
            // queued again.
            if (done)
                done(false);
            return;
        }
        m_unlockChecking = false;
        if (match == PasswordMatch::Unavailable) { // not the user's failure: no attempt is counted
            UnlockFlow flow = *m_unlock;
            flow.error = unavailableText;
            publishUnlock(flow);
            if (done)
                done(false);
            return;
        }
        continueUnlock(match == PasswordMatch::Matches, text, done);
    });
}

// Needs an open flow, which both callers have checked. It works on a copy and publishes it on each
// path, so a password accepted here stays satisfied even when the text then fails, and the next
// submission needs only the text.
void StateStore::continueUnlock(bool passwordMatches, const QString& text, const Done& done)
{
    UnlockFlow flow = *m_unlock;
    UnlockChallenge& challenge = flow.challenge;
    if (challenge.requiresMechanism(UnlockMechanism::Password) && !challenge.passwordSatisfied) {
        if (!passwordMatches) {
            recordAttempt(false, QStringLiteral("password"));
            if (onUnlockFailed)
                onUnlockFailed(QStringLiteral("密码错误"));
            flow.error = QStringLiteral("解锁密码错误");
            publishUnlock(flow);
            deliver(this, done, false);
            return;
        }
        challenge.markPasswordSatisfied();
    }
    if (challenge.requiresMechanism(UnlockMechanism::Text) && !challenge.textSatisfied && !challenge.submitText(text)) {
        recordAttempt(false, QStringLiteral("text"));
        if (onUnlockFailed)
            onUnlockFailed(QStringLiteral("解锁短语错误"));
        flow.error = QStringLiteral("解锁短语不正确，请按原样抄写");
        publishUnlock(flow);
        deliver(this, done, false);
        return;
    }
    flow.error.reset();
    const bool complete = challenge.isComplete(m_monotonic());
    publishUnlock(flow);
    // A success is recorded only for a complete challenge. A step that passes while something else
    // is still open records neither success nor failure.
    if (complete)
        recordAttempt(true, std::nullopt);
    deliver(this, done, complete);
}

// Called on each session tick, it publishes only when something shown has changed. The remaining
// delay is rounded up to whole seconds, so 4.2 and 4.9 both give 5 and the comparison finds no
// difference; a delay that has run out is held at 0.
void StateStore::refreshUnlock()
{
    if (!m_unlock)
        return;
    UnlockFlow flow = *m_unlock;
    // "请 N 秒后再试" would go on telling of a cooldown that is over; the flow's own status shows instead.
    if (flow.error && flow.error == m_cooldownRefusal && !cooldownText()) {
        flow.error.reset();
        m_cooldownRefusal.reset();
    }
    if (flow.challenge.requiresMechanism(UnlockMechanism::Delay))
        flow.shownRemaining = std::ceil(std::max(0.0, flow.challenge.remainingDelay(m_monotonic())));
    if (flow != *m_unlock)
        publishUnlock(flow);
}

// Checks the password outside the unlock flow: the outcome goes to `done`, the toasts and the
// attempt tracker, and m_unlock is left alone.
void StateStore::verifyUnlockPassword(const QString& password, Done done)
{
    // One check at a time: checks in flight together would all pass the cooldown test before any is counted.
    if (m_verifyChecking) {
        deliver(this, done, false);
        return;
    }
    if (const auto cooling = cooldownText()) {
        showToast(*cooling);
        deliver(this, done, false);
        return;
    }
    if (!hasPassword()) {
        showToast(QStringLiteral("未设置解锁密码"));
        deliver(this, done, false);
        return;
    }
    m_verifyChecking = true;
    matchPassword(password, [this, done](PasswordMatch match) {
        // Cleared before `done` runs, so the callback may start another check at once.
        m_verifyChecking = false;
        const bool matches = match == PasswordMatch::Matches;
        if (match == PasswordMatch::Unavailable) {
            showToast(unavailableText);
        } else if (matches) {
            recordAttempt(true, std::nullopt);
        } else {
            recordAttempt(false, QStringLiteral("password"));
            if (onUnlockFailed)
                onUnlockFailed(QStringLiteral("密码错误"));
            showToast(QStringLiteral("解锁密码错误"));
        }
        if (done)
            done(matches);
    });
}

void StateStore::setUnlockPassword(const QString& typed)
{
    if (!m_passwordManager)
        return;
    // A later edit overwrites the text still waiting, so only the last one typed is applied.
    m_pendingPassword = PasswordHash::typedText(typed);
    m_passwordTimer->start(passwordDelay, false, [this] { applyPendingPassword(); });
}

void StateStore::applyPendingPassword()
{
    if (!m_pendingPassword)
        return;
    // Taking the text out leaves nothing pending, so the timer and finishPasswordWork cannot both
    // apply it.
    const QString text = *std::exchange(m_pendingPassword, std::nullopt);
    const qsizetype length = graphemeCount(text);
    // Length 0 passes this test on purpose: an empty text asks for the password to be cleared.
    if (length > 0 && length < PasswordConstants::minLength)
        return; // too short: the password in force stays
    if (length == 0 && m_state.settings.strictModeNeedsPassword())
        return; // strict mode would be left without a way to unlock
    PasswordManager* manager = m_passwordManager;
    const auto generation = m_passwordGeneration;
    // Each save takes the next number, and the worker compares it to learn whether it is still the
    // newest: once save 5 is queued, save 4 finds 5 here and gives up.
    const quint64 mine = ++*generation;
    // Raised once for each queued job and lowered once by whichever callback that job posts. Both
    // happen on the store's side, not in the worker.
    ++m_passwordSaves;
    m_passwordWorker->start([this, manager, generation, mine, text] {
        // A later edit replaced this one: only its count is given back.
        const auto replaced = [this] {
            QMetaObject::invokeMethod(
                this, [this] { --m_passwordSaves; }, Qt::QueuedConnection);
        };
        if (*generation != mine)
            return replaced();
        bool saved = false;
        if (text.isEmpty()) {
            saved = manager->clearPassword();
        } else {
            const QString salt = PasswordHash::generateSalt();
            const std::optional<QString> hash = PasswordHash::hash(text, salt);
            // Hashing takes time, so the number is compared again before the manager is changed. A
            // failed hash leaves `saved` false without calling adopt.
            saved = hash && *generation == mine && manager->adopt(salt, *hash);
            // An edit made meanwhile has its own job, which is left to report the outcome; this
            // one shows no toast.
            if (*generation != mine)
                return replaced();
        }
        const bool cleared = text.isEmpty();
        QMetaObject::invokeMethod(
            this,
            [this, saved, cleared] {
                --m_passwordSaves;
                if (!saved)
                    showToast(cleared ? QStringLiteral("解锁密码未能清除") : QStringLiteral("解锁密码未能保存"));
                // Emitted after a failure too, because passwordSaving may have changed either way.
                Q_EMIT passwordChanged();
            },
            Qt::QueuedConnection);
    });
}

// Waits for the worker alone. The callbacks it posted are still queued, so m_passwordSaves and the
// checking flags change only when the event loop runs again.
void StateStore::waitForPasswordWork()
{
    m_passwordWorker->waitForDone();
}

void StateStore::finishPasswordWork()
{
    // The order matters: the timer is stopped so it cannot fire later, the waiting text is queued
    // at once, and the wait then covers that job as well.
    m_passwordTimer->stop();
    applyPendingPassword();
    waitForPasswordWork();
}

bool StateStore::hasPassword() const
{
    return m_passwordManager && m_passwordManager->isSet();
}

bool StateStore::passwordSaving() const
{
    // True from the first keystroke on, through the delay before saving, until the last job's
    // callback has run.
    return m_pendingPassword.has_value() || m_passwordSaves > 0;
}

std::optional<QString> StateStore::plainPasswordFile() const
{
    if (!m_passwordManager || !m_passwordManager->isSet() || !m_passwordManager->isKeptPlain())
        return std::nullopt;
    return m_passwordManager->credentialsFile();
}

bool StateStore::blacklistLocked() const
{
    // Without a password the lock does not hold, as nothing could open it. importRefusal and the
    // blocklist lock setting depend on this answer.
    return m_state.settings.lockBlacklist && hasPassword() && !m_blacklistUnlocked;
}

std::optional<QString> StateStore::unlockCooldownText() const
{
    return cooldownText();
}

// Counted by the attempt tracker like every other password check, so the lock cannot be guessed at
// speed: during the cooldown the password is not even checked.
void StateStore::unlockBlacklist(const QString& password, BlacklistDone done)
{
    if (cooldownText()) {
        if (done)
            QMetaObject::invokeMethod(
                this, [done] { done(BlacklistUnlockResult::CoolingDown); }, Qt::QueuedConnection);
        return;
    }
    matchPassword(password, [this, done](PasswordMatch match) {
        BlacklistUnlockResult result = BlacklistUnlockResult::WrongPassword;
        if (match == PasswordMatch::Unavailable) {
            showToast(unavailableText);
            result = BlacklistUnlockResult::Unavailable;
        } else if (match == PasswordMatch::Matches) {
            recordAttempt(true, std::nullopt);
            // Lifts the lock through this flag alone; the lockBlacklist setting keeps its value,
            // so relockBlacklist can restore the lock by clearing the flag.
            m_blacklistUnlocked = true;
            Q_EMIT blacklistUnlockedChanged();
            result = BlacklistUnlockResult::Unlocked;
        } else {
            recordAttempt(false, QStringLiteral("password"));
            if (onUnlockFailed)
                onUnlockFailed(QStringLiteral("密码错误"));
        }
        if (done)
            done(result);
    });
}

void StateStore::relockBlacklist()
{
    m_blacklistUnlocked = false;
    Q_EMIT blacklistUnlockedChanged();
}

} // namespace tolvane
