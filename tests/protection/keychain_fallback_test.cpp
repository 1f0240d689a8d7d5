/*
 * Runs the real Qt keychain store with no session bus to talk to. One test shows that the calls
 * fail early and not by running into their time limit, the other that a password can still be set,
 * is written unencrypted, and is accepted after a restart.
 */
#include "platform/qt_keychain_store.h"
#include "protection/credential_store.h"
#include "protection/keychain_credential_store.h"
#include "protection/password_manager.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolvane {
namespace {

// No Secret Service answers: the session bus address leads nowhere.
class NoSecretServiceTest : public testing::Test {
protected:
    NoSecretServiceTest()
    {
        // The socket path lies in the temporary home and nothing creates it, so connecting fails.
        // It is set in the constructor, before the test body makes its first keychain call.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(home.file(QStringLiteral("no-bus"))));
    }

    test::TempHome home;
};

TEST_F(NoSecretServiceTest, KeychainCallsFailWithoutWaitingForTheLimit)
{
    QtKeychainStore store(std::chrono::seconds(20));
    const KeychainReply reply = store.read(QStringLiteral("org.tolvane.app.credentials"), QStringLiteral("ada"));
    EXPECT_EQ(reply.status, KeychainReply::Status::Failed);
    // A code other than timedOutCode shows that the failure did not come from the 20 second limit
    // running out.
    EXPECT_NE(reply.code, QtKeychainStore::timedOutCode);
    KeychainCredentialStore keychain(QStringLiteral("org.tolvane.app.credentials"), QStringLiteral("ada"));
    EXPECT_FALSE(keychain.isAvailable());
}

TEST_F(NoSecretServiceTest, CredentialsFallBackToThePlainEnvelope)
{
    const QString path = home.file(QStringLiteral("Tolvane/credentials.json"));
    // Builds a new store over the same path for both managers, so the second one can learn the
    // password only from the file.
    auto makeStore = [&] {
        return std::make_unique<CredentialStore>(
            path, std::make_unique<KeychainCredentialStore>(QStringLiteral("org.tolvane.app.credentials"),
                                                            QStringLiteral("ada")));
    };
    PasswordManager manager(300, makeStore());
    ASSERT_EQ(manager.setPassword(QStringLiteral("plain fallback")), std::nullopt);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(saved.value("encrypted"), QJsonValue(false));
    // 64 hex digits stand for a salt of 32 bytes.
    EXPECT_EQ(saved.value("salt").toString().size(), 64);

    PasswordManager restarted(300, makeStore());
    EXPECT_FALSE(restarted.loadFailed());
    EXPECT_EQ(restarted.checkPassword(QStringLiteral("plain fallback")), std::nullopt);
}

} // namespace
} // namespace tolvane
