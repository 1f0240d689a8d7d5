/*
 * Checks that strict mode and the password mechanism are never left together without a password,
 * from two sides: clearing the password and importing settings. Each case puts the fixture's
 * PasswordManager behind a fresh store, acts through the store and then reads the store's state.
 * Typed passwords go through the debounce and a worker, so typePassword has to finish both before
 * anything is checked.
 */
#include "protection/credential_store.h"
#include "protection/password_hash.h"
#include "protection/password_manager.h"
#include "store_fixture.h"
#include "transfer/transfer.h"

using namespace tolvane;
using test::StoreTest;

namespace {

// Strict mode whose unlock asks for the password always has a password to ask for.
class StrictRuleTest : public StoreTest {
protected:
    // Sets the password on the manager directly, past the debounce and the store's own rules, so a
    // case can start in the state it needs.
    std::unique_ptr<StateStore> storeWith(bool forced, std::vector<UnlockMechanism> mechanisms, bool withPassword)
    {
        AppState state;
        state.settings.forcedFocus = forced;
        state.settings.unlockPolicy.mechanisms = std::move(mechanisms);
        auto store = makeStore(state);
        if (withPassword) {
            const QString salt = PasswordHash::generateSalt();
            manager.adopt(salt, *PasswordHash::hash(QStringLiteral("secret"), salt));
        }
        store->setPasswordManager(&manager);
        return store;
    }

    // Types the text, lets the debounce run out and waits for the password work.
    void typePassword(StateStore& store, const QString& text)
    {
        // The order matters: advancing by 600 ms fires the debounce that starts the work, the wait
        // lets the work finish, and processEvents delivers its result to the store.
        store.setUnlockPassword(text);
        timers.advance(std::chrono::milliseconds(600));
        store.waitForPasswordWork();
        QCoreApplication::processEvents();
    }

    PasswordManager manager{300};
};

TEST_F(StrictRuleTest, ClearingThePassword)
{
    struct Case {
        const char* name;
        bool forced;
        std::vector<UnlockMechanism> mechanisms;
        bool keptPassword;
    };
    // The password is kept just when strict mode is on and the mechanisms include Password; a
    // further mechanism beside it changes nothing.
    const std::vector<Case> cases{
        {"strict with the password mechanism", true, {UnlockMechanism::Password}, true},
        {"strict with password and delay", true, {UnlockMechanism::Password, UnlockMechanism::Delay}, true},
        {"strict without the password mechanism", true, {UnlockMechanism::Delay}, false},
        {"strict mode off", false, {UnlockMechanism::Password}, false},
    };
    for (const Case& c : cases) {
        // The manager outlives the store of each case, so a password left over from one case would
        // reach the next.
        manager.clearPassword();
        auto store = storeWith(c.forced, c.mechanisms, true);
        // Blank text is a request to clear the password, not a password of three spaces.
        typePassword(*store, QStringLiteral("   "));
        EXPECT_EQ(store->hasPassword(), c.keptPassword) << c.name;
    }
}

TEST_F(StrictRuleTest, ANewPasswordIsStillTakenInStrictMode)
{
    auto store = storeWith(true, {UnlockMechanism::Password}, true);
    typePassword(*store, QStringLiteral("another"));
    EXPECT_TRUE(store->hasPassword());
    // checkPassword returns a value when it rejects the password, so an empty result means
    // "another" is now in force.
    EXPECT_FALSE(manager.checkPassword(QStringLiteral("another")).has_value());
}

TEST_F(StrictRuleTest, ImportSwitchesStrictModeOffWithoutAPassword)
{
    struct Case {
        const char* name;
        bool withPassword;
        std::vector<UnlockMechanism> importedMechanisms;
        bool forcedAfter;
    };
    // Only an import that asks for a password nobody has set loses strict mode. Delay alone can be
    // met without one, so forcedFocus stays on there.
    const std::vector<Case> cases{
        {"no password, password mechanism", false, {UnlockMechanism::Password}, false},
        {"no password, phrase and password", false, {UnlockMechanism::Text, UnlockMechanism::Password}, false},
        {"no password, waiting time alone", false, {UnlockMechanism::Delay}, true},
        {"password set", true, {UnlockMechanism::Password}, true},
    };
    for (const Case& c : cases) {
        manager.clearPassword();
        auto store = storeWith(false, {UnlockMechanism::Password}, c.withPassword);
        AppState source;
        source.settings.forcedFocus = true;
        source.settings.unlockPolicy.mechanisms = c.importedMechanisms;
        const auto result = store->importBundle(Transfer::make(source, nullptr, {TransferSection::Settings}));
        ASSERT_TRUE(std::holds_alternative<std::vector<TransferSection>>(result)) << c.name;
        EXPECT_EQ(std::get<std::vector<TransferSection>>(result),
                  std::vector<TransferSection>{TransferSection::Settings});
        EXPECT_EQ(store->state().settings.forcedFocus, c.forcedAfter) << c.name;
        // The imported mechanisms are kept in number even where strict mode was switched off: the
        // phrase and password case still has two.
        EXPECT_EQ(store->state().settings.unlockPolicy.mechanisms.size(), c.importedMechanisms.size()) << c.name;
    }
}

} // namespace
