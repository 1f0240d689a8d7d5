/*
 * Assembles the store, password manager and attempt tracker for the focus screen tests and drives
 * their time by hand. A test usually prepares a state, passes it to makeStore, gives the seams to
 * the screen code and then moves time. There are two separate clocks: advance moves the store's
 * timers, while runLater moves only the queue of delayed calls. The store and the seams point back
 * into the fixture, so neither may outlive it.
 */
#include "focus_fixture.h"

#include "protection/credential_store.h"
#include "protection/fake_keychain_store.h"
#include "protection/keychain_credential_store.h"
#include "protection/password_hash.h"

namespace tolvane::test {
namespace {

// One hash for the whole program: deriving it takes a noticeable moment.
const std::pair<QString, QString>& knownPassword()
{
    // The static is filled on the first call and reused by later tests, which keeps the salt and
    // its hash together as one pair.
    static const std::pair<QString, QString> pair = [] {
        const QString salt = PasswordHash::generateSalt();
        return std::pair(salt, *PasswordHash::hash(QStringLiteral("right"), salt));
    }();
    return pair;
}

} // namespace

FocusFixture::FocusFixture() = default;

FocusFixture::~FocusFixture()
{
    // Password work may still be under way when a test ends, so it has to finish before the
    // members are destroyed. A test that never called makeStore has no store to wait for.
    if (store)
        store->waitForPasswordWork();
}

StateStore& FocusFixture::makeStore(AppState state, bool withPassword)
{
    auto keychain = std::make_unique<KeychainCredentialStore>(
        QStringLiteral("org.tolvane.app.credentials"), QStringLiteral("alice"), std::make_unique<FakeKeychainStore>());
    passwords = std::make_unique<PasswordManager>(
        300, std::make_unique<CredentialStore>(home.file(QStringLiteral("credentials.json")), std::move(keychain)),
        &log, timers.monotonic(), timers.clock());
    // Handing over the ready-made pair spares each store a fresh hash of the password.
    if (withPassword)
        passwords->adopt(knownPassword().first, knownPassword().second);
    tracker = std::make_unique<AttemptTracker>(timers.monotonic(), timers.clock());

    StateStoreOptions options;
    options.state = std::move(state);
    options.fileUrl = home.file(QStringLiteral("state.json"));
    options.log = &log;
    options.currentUser = QStringLiteral("alice");
    // The store shares its timers and clocks with the manager and the tracker, so one advance
    // moves them together.
    options.timers = &timers;
    options.now = timers.clock();
    options.monotonic = timers.monotonic();
    options.zone = zone;
    store = std::make_unique<StateStore>(std::move(options));
    // The store gets plain pointers while the fixture keeps ownership. It is declared after both
    // objects in the header and is therefore destroyed before them.
    store->setPasswordManager(passwords.get());
    store->setAttemptTracker(tracker.get());
    store->onUnlockFailed = [this](const QString& reason) { failures.push_back(reason); };
    return *store;
}

AppState FocusFixture::runningState(ProtectionLevel protection, bool forced, qint64 elapsed) const
{
    AppState state;
    FocusSession& s = state.focusSession;
    s.state = FocusState::Running;
    s.phase = FocusPhase::Focus;
    s.mode = FocusMode::Oneoff;
    s.totalSec = 3600;
    // Remaining and elapsed must add up to the total: 60 elapsed seconds leave 3540.
    s.remainingSec = 3600 - elapsed;
    s.elapsedSec = elapsed;
    s.protection = protection;
    s.forced = forced;
    s.locked = forced || protection == ProtectionLevel::Strict;
    s.theme = QStringLiteral("学习");
    return state;
}

FocusSeams FocusFixture::seams()
{
    FocusSeams s;
    s.now = timers.clock();
    s.monotonic = timers.monotonic();
    s.zone = zone;
    // Reads the member at each call, so a test can change the draw after the seams were handed
    // out.
    s.draw = [this] { return draw; };
    s.later = [this](std::chrono::milliseconds delay, std::function<void()> work) {
        // Stores an absolute due time: a delay of 300 queued when the queue's clock is at 200
        // falls due at 500.
        pending.push_back({laterClockMs + delay.count(), std::move(work)});
    };
    return s;
}

void FocusFixture::advance(int seconds)
{
    timers.advance(std::chrono::seconds(seconds));
}

void FocusFixture::runLater(int ms)
{
    laterClockMs += ms;
    // Due calls leave the queue before they run, because a call may queue another one and change
    // the vector while it is being walked. Such a new call waits for the next runLater, even with
    // no delay. A call due exactly now runs, and nothing sorts the calls by due time.
    std::vector<Pending> due;
    std::erase_if(pending, [&](Pending& p) {
        if (p.dueMs > laterClockMs)
            return false;
        due.push_back(std::move(p));
        return true;
    });
    for (Pending& p : due)
        p.work();
}

} // namespace tolvane::test
