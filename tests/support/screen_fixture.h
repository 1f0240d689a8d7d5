#pragma once

#include "log/log.h"
#include "protection/attempt_tracker.h"
#include "protection/credential_store.h"
#include "protection/password_hash.h"
#include "protection/password_manager.h"
#include "store/state_store.h"
#include "support/manual_timers.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>

namespace tolvane::test {

// A real store on a temporary home for the screens, with hand-driven timers and clocks, a password
// manager and an attempt tracker on the same clocks.
class ScreenTest : public ::testing::Test {
protected:
    StateStore& makeStore(AppState state = AppState())
    {
        StateStoreOptions options;
        options.state = std::move(state);
        options.log = &log;
        options.currentUser = QStringLiteral("alice");
        options.timers = &timers;
        options.now = timers.clock();
        options.monotonic = timers.monotonic();
        options.zone = QTimeZone("Europe/Berlin");
        store = std::make_unique<StateStore>(std::move(options));
        store->setPasswordManager(&passwords);
        store->setAttemptTracker(&tracker);
        store->onUnlockFailed = [this](const QString& reason) { failures.push_back(reason); };
        return *store;
    }

    // Sets the unlock password (hashed as the settings screen would).
    void setPassword(const QString& password)
    {
        const QString salt = PasswordHash::generateSalt();
        passwords.adopt(salt, *PasswordHash::hash(password, salt));
    }

    void advance(std::chrono::milliseconds by) { timers.advance(by); }

    TempHome home;
    Log log{std::nullopt};
    ManualTimers timers;
    PasswordManager passwords{300};
    AttemptTracker tracker{timers.monotonic(), timers.clock()};
    std::vector<QString> failures;
    std::unique_ptr<StateStore> store;
};

} // namespace tolvane::test
