/*
 * Tests the keychain path over D-Bus in two ways. SecretServiceTest stores, reads and deletes keys
 * in a running GNOME Keyring and seals a credentials file with them, also from a worker thread.
 * SilentSecretService replaces the keyring by an object that never replies, to show that calls end
 * at their time limit. Both need a private session bus and are skipped without one.
 */
#include "bus_session.h"
#include "platform/qt_keychain_store.h"
#include "protection/credential_store.h"
#include "protection/keychain_credential_store.h"
#include "protection/password_manager.h"
#include "protection/secure_random.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <thread>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace tolvane {
namespace {

const QString service = QStringLiteral("org.tolvane.app.credentials");
const QString secretsName = QStringLiteral("org.freedesktop.secrets");

// A real GNOME Keyring on the private bus, with a fresh login keyring unlocked by a known password. One
// daemon serves the whole program (the secret-store library keeps its connection to the first one); each
// test uses an account of its own.
class SecretServiceTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Only returns here: the skip itself is reported by SetUp(), which makes the same two
        // checks for each test.
        if (!test::underPrivateBus() ||
            QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            return;
        s_home = new test::TempHome;
        s_daemon = new QProcess;
        // In the foreground the daemon stays a child of this process and can be stopped later.
        // With --unlock it reads the keyring password from its standard input.
        s_daemon->start(
            QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")),
            {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (s_daemon->waitForStarted()) {
            s_daemon->write("keyring password");
            // Ends the input, so that the daemon knows the password is complete.
            s_daemon->closeWriteChannel();
        }
        // A started process is not yet a usable service: the tests can begin once it owns its bus
        // name.
        s_ready = test::waitUntil(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(secretsName).value(); });
    }

    static void TearDownTestSuite()
    {
        // Null when the suite was skipped. Otherwise the daemon is stopped first, so that its home
        // is not removed while it still runs.
        if (s_daemon) {
            s_daemon->terminate();
            s_daemon->waitForFinished(5000);
        }
        delete s_daemon;
        delete s_home;
        s_daemon = nullptr;
        s_home = nullptr;
    }

    void SetUp() override
    {
        if (!test::underPrivateBus())
            GTEST_SKIP() << "dbus-run-session is not installed: no private session bus";
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            GTEST_SKIP() << "gnome-keyring-daemon is not installed";
        // s_daemon cannot be null in this message, because the checks above are the ones under
        // which SetUpTestSuite() created it.
        ASSERT_TRUE(s_ready) << "the keyring daemon did not take its bus name: "
                             << s_daemon->readAllStandardError().toStdString();
        // The test's name serves as account and folder, so no test finds a key or file left by
        // another.
        account = QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        path = s_home->file(account + QStringLiteral("/credentials.json"));
    }

    std::unique_ptr<CredentialStore> makeStore()
    {
        // A new store each time, linked to earlier ones only through the file and the keyring.
        return std::make_unique<CredentialStore>(path, std::make_unique<KeychainCredentialStore>(service, account));
    }

    QString account;
    QString path;

private:
    static inline test::TempHome* s_home = nullptr;
    static inline QProcess* s_daemon = nullptr;
    static inline bool s_ready = false;
};

TEST_F(SecretServiceTest, WritesReadsAndDeletesTheKey)
{
    QtKeychainStore store;
    QByteArray key = *SecureRandom::bytes(32);
    // A zero byte in the middle shows that the key is kept as bytes and not cut short as a C
    // string.
    key[5] = '\0';
    EXPECT_EQ(store.read(service, account).status, KeychainReply::Status::ItemNotFound);
    ASSERT_EQ(store.write(service, account, key), KeychainReply::success())
        << store.write(service, account, key).message.toStdString();
    EXPECT_EQ(store.read(service, account), KeychainReply::success(key));
    EXPECT_EQ(store.read(service, QStringLiteral("someone else")).status, KeychainReply::Status::ItemNotFound);
    EXPECT_EQ(store.remove(service, account), KeychainReply::success());
    EXPECT_EQ(store.read(service, account).status, KeychainReply::Status::ItemNotFound);
    EXPECT_EQ(store.remove(service, account), KeychainReply::success()) << "a missing item is no error";
}

TEST_F(SecretServiceTest, SealsTheCredentialsFileUnderOneKeptKey)
{
    KeychainCredentialStore keychain(service, account);
    ASSERT_TRUE(keychain.isAvailable());
    // Read past the credential store, straight from the keyring, to see what was really kept.
    const KeychainReply first = QtKeychainStore().read(service, account);
    ASSERT_EQ(first.data.size(), 32);
    EXPECT_TRUE(keychain.isAvailable());
    // The second isAvailable() must find the key and leave it alone. A replaced key would make
    // files sealed earlier unreadable.
    EXPECT_EQ(QtKeychainStore().read(service, account), first);

    const Credentials credentials{QStringLiteral("salt"), QStringLiteral("hash")};
    // save() returns something that is false on success, hence ASSERT_FALSE.
    ASSERT_FALSE(makeStore()->save(credentials));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value("encrypted"), QJsonValue(true));
    EXPECT_EQ(makeStore()->load().credentials, credentials);
}

// The store hashes off the main thread; the keychain must answer a worker thread as well.
TEST_F(SecretServiceTest, AnswersAWorkerThread)
{
    // Starts as an error, so only a finished and successful call in the worker can turn it into
    // success.
    PasswordResult result = PasswordError::PasswordIncorrect;
    std::thread worker([&] {
        // The manager and its keychain are created, used and destroyed on the worker thread.
        PasswordManager manager(300, makeStore());
        result = manager.setPassword(QStringLiteral("from a worker"));
    });
    // result is written without a lock, so it may be read only after the join.
    worker.join();
    EXPECT_EQ(result, std::nullopt);
    PasswordManager restarted(300, makeStore());
    EXPECT_EQ(restarted.checkPassword(QStringLiteral("from a worker")), std::nullopt);
}

// Takes every call and never answers, as a keyring waiting on an unlock prompt does.
class SilentService final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // True tells QtDBus that the message has been dealt with, so it sends no error reply and the
    // caller goes on waiting.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

// Holds the secret store's name on a connection of its own. The connection is closed before the object
// it dispatches to is destroyed: calls still on their way would otherwise reach a destroyed object, and
// messages left queued on an open connection at exit are never freed.
class SilentSecretsName {
public:
    SilentSecretsName()
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
        // SubPath also catches calls to objects below this path. The name is claimed only if the
        // object is registered, so nobody reaches the name with nothing behind it.
        m_held = m_connection.registerVirtualObject(objectPath, &m_silent, QDBusConnection::SubPath) &&
                 m_connection.registerService(secretsName);
    }
    ~SilentSecretsName()
    {
        // The name goes first, so that no new calls are directed here while the rest is taken
        // down.
        m_connection.unregisterService(secretsName);
        m_connection.unregisterObject(objectPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(connectionName);
    }
    bool held() const { return m_held; }

private:
    static inline const QString connectionName = QStringLiteral("silent");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/secrets");
    // Declared before the connection, so it is destroyed after it.
    SilentService m_silent;
    QDBusConnection m_connection;
    bool m_held = false;
};

TEST(SilentSecretService, CallsEndAtTheTimeLimit)
{
    if (!test::underPrivateBus())
        GTEST_SKIP() << "dbus-run-session is not installed: no private session bus";
    SilentSecretsName silent;
    // A bus name has one owner at a time. The real keyring must have given it up by now, which the
    // teardown of SecretServiceTest sees to by stopping the daemon.
    ASSERT_TRUE(silent.held());

    QtKeychainStore store(std::chrono::milliseconds(300));
    const KeychainReply reply = store.read(service, QStringLiteral("ada"));
    EXPECT_EQ(reply.status, KeychainReply::Status::Failed);
    // Here the limit itself ends the call, so the code is the one for a timeout, unlike a bus that
    // cannot be reached.
    EXPECT_EQ(reply.code, QtKeychainStore::timedOutCode);
    KeychainCredentialStore keychain(service, QStringLiteral("ada"),
                                     std::make_unique<QtKeychainStore>(std::chrono::milliseconds(300)));
    // A keychain that does not answer counts as unavailable, so the caller is not left hanging.
    EXPECT_FALSE(keychain.isAvailable());
}

} // namespace
} // namespace tolvane
