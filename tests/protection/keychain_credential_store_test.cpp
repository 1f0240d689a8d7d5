/*
 * Checks when KeychainCredentialStore creates its key, how it seals and opens under it, and which
 * error it reports when the key is missing, unreachable or of the wrong length. An in-memory fake
 * takes the place of the system keychain. The fixture and that fake share one Items object, so a
 * test can look at the stored key, plant another or make the keychain fail without going through
 * the store.
 */
#include "protection/keychain_credential_store.h"

#include "fake_keychain_store.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class KeychainCredentialStoreTest : public testing::Test {
protected:
    KeychainCredentialStoreTest()
        : store(QStringLiteral("org.tolvane.app.credentials"), QStringLiteral("ada"),
                std::make_unique<test::FakeKeychainStore>(items))
    {
    }

    std::optional<QByteArray> storedKey()
    {
        const auto it = items->values.find({QStringLiteral("org.tolvane.app.credentials"), QStringLiteral("ada")});
        if (it == items->values.end())
            return std::nullopt;
        return it->second;
    }

    // Declared before store, whose constructor argument uses it: members are initialised in
    // declaration order.
    std::shared_ptr<test::FakeKeychainStore::Items> items = std::make_shared<test::FakeKeychainStore::Items>();
    KeychainCredentialStore store;
};

TEST_F(KeychainCredentialStoreTest, AvailabilityCreatesOneKeyAndKeepsIt)
{
    EXPECT_FALSE(storedKey());
    EXPECT_TRUE(store.isAvailable());
    const std::optional<QByteArray> key = storedKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32);
    EXPECT_TRUE(store.isAvailable());
    EXPECT_EQ(storedKey(), key);
}

TEST_F(KeychainCredentialStoreTest, SealsAndOpensUnderTheStoredKey)
{
    const auto sealed = store.seal("payload");
    ASSERT_TRUE(std::holds_alternative<QByteArray>(sealed));
    EXPECT_EQ(std::get<QByteArray>(store.open(std::get<QByteArray>(sealed))), QByteArray("payload"));
}

TEST_F(KeychainCredentialStoreTest, OpeningNeverCreatesAKey)
{
    const auto opened = store.open(QByteArray(40, '\0'));
    // The missing key is reported as a KeychainError, before the zero bytes are judged as sealed
    // data.
    ASSERT_TRUE(std::holds_alternative<KeychainError>(opened));
    EXPECT_EQ(std::get<KeychainError>(opened).kind, KeychainError::Kind::MalformedItem);
    EXPECT_FALSE(storedKey());
}

TEST_F(KeychainCredentialStoreTest, DestroyedKeyLosesEverythingSealedBefore)
{
    const QByteArray sealed = std::get<QByteArray>(store.seal("payload"));
    store.destroyKey();
    EXPECT_EQ(std::get<KeychainError>(store.open(sealed)).kind, KeychainError::Kind::MalformedItem);
    // This call makes a fresh key. The same bytes, refused a moment ago for want of a key, now
    // fail in the cipher instead, because they were sealed under the old one.
    EXPECT_TRUE(store.isAvailable());
    EXPECT_EQ(std::get<AesGcmError>(store.open(sealed)), AesGcmError::OpenFailed);
}

TEST_F(KeychainCredentialStoreTest, LockedStoreIsUnavailableAndReportsItsStatus)
{
    items->failing = true;
    EXPECT_FALSE(store.isAvailable());
    const auto sealed = store.seal("payload");
    ASSERT_TRUE(std::holds_alternative<KeychainError>(sealed));
    EXPECT_EQ(std::get<KeychainError>(sealed).kind, KeychainError::Kind::UnexpectedStatus);
    EXPECT_EQ(std::get<KeychainError>(sealed).status, 4);
}

TEST_F(KeychainCredentialStoreTest, KeyOfTheWrongLengthReadsAsAvailableButNeverSealsOrOpens)
{
    items->values[{QStringLiteral("org.tolvane.app.credentials"), QStringLiteral("ada")}] = QByteArray(20, 'k');
    // A key of 20 bytes instead of 32 still counts as available: the length matters only once the
    // cipher is given the key, so the errors below are AesGcmError and not KeychainError.
    EXPECT_TRUE(store.isAvailable());
    EXPECT_EQ(std::get<AesGcmError>(store.seal("payload")), AesGcmError::SealFailed);
    EXPECT_EQ(std::get<AesGcmError>(store.open(QByteArray(40, '\0'))), AesGcmError::OpenFailed);
}

} // namespace
} // namespace tolvane
