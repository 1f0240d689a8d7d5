#pragma once

#include "protection/attempt_tracker.h"
#include "protection/credential_store.h"
#include "protection/password_hash.h"
#include "protection/password_manager.h"
#include "store/store_fixture.h"

#include <memory>

namespace tolvane::test {

// A real store on a temporary home for the screens (the store tests' fixture), with a password manager
// and an attempt tracker on the same hand-driven clocks.
class ScreenTest : public StoreTest {
protected:
    StateStore& makeStore(AppState state = AppState())
    {
        store = StoreTest::makeStore(std::move(state));
        store->setPasswordManager(&passwords);
        store->setAttemptTracker(&tracker);
        return *store;
    }

    // Sets the unlock password (hashed as the settings screen would).
    void setPassword(const QString& password)
    {
        const QString salt = PasswordHash::generateSalt();
        passwords.adopt(salt, *PasswordHash::hash(password, salt));
    }

    void advance(std::chrono::milliseconds by) { timers.advance(by); }

    PasswordManager passwords{300};
    AttemptTracker tracker{timers.monotonic(), timers.clock()};
    std::unique_ptr<StateStore> store;
};

} // namespace tolvane::test
