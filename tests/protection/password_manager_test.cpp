/*
 * Takes PasswordManager through its life with a real CredentialStore on a temporary folder, a fake
 * keychain and a clock moved by hand. Managers made by the fixture share the file, the keychain
 * items, the clock and the log, so making a second one acts as a restart of the program. Checks
 * return an empty optional for success and a PasswordError otherwise. The tests cover the stored
 * forms, damaged files, failing saves and removals, the timed unlock window, trimming, logging and
 * use from several threads.
 */
#include "protection/password_manager.h"

#include "fake_clock.h"
#include "fake_keychain_store.h"
#include "log/log.h"
#include "protection/credential_store.h"
#include "protection/keychain_credential_store.h"
#include "protection/password_hash.h"
#include "support/file_override.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolvane {
namespace {

// A fixed pair lets tests adopt a password without deriving its hash first, and foretells which
// typed text must match.
const QString knownSalt = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
// PBKDF2-HMAC-SHA512 of "correct horse" under knownSalt, computed outside this code base.
const QString knownHash = QStringLiteral("67a935f07d17787389834964e15dd9ffa5d0bd10d749afa23e2c8fc4b4929140"
                                         "b6c7707bdbbebcd1ac37b72ca88913cb2b9f5476e9da238d23c96bba53119e65");

// Gives empty bytes for a missing file and for a folder in its place, as for an empty file. Tests
// that need to tell these apart check the path itself.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The folder may not exist yet, or an earlier step may have removed it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT leaves only this function, which must return void for it. Callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so that they stop too.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class PasswordManagerTest : public testing::Test {
protected:
    std::unique_ptr<PasswordManager> makeManager(double ttl = 300)
    {
        // A new credential store over the shared items: a key made by one manager is found by the
        // next, as in a system keychain after a restart.
        auto keychain = std::make_unique<KeychainCredentialStore>(QStringLiteral("org.tolvane.app.credentials"),
                                                                  QStringLiteral("ada"),
                                                                  std::make_unique<test::FakeKeychainStore>(items));
        // The manager gets both clocks: the monotonic one and the wall clock, in which the end of
        // the window is told.
        return std::make_unique<PasswordManager>(ttl, std::make_unique<CredentialStore>(path, std::move(keychain)),
                                                 &log, clock.monotonic(), clock.wall());
    }

    void writePlainEnvelope()
    {
        // The hash fills %1 and the salt %2, so the order of the arguments matters. No keychain is
        // needed to read this form.
        ASSERT_NO_FATAL_FAILURE(
            writeFile(path, QStringLiteral(R"({"encrypted": false, "hash": "%1", "salt": "%2", "version": 1})")
                               .arg(knownHash, knownSalt)
                               .toUtf8()));
    }

    test::TempHome home;
    // Built from home, which must be declared first.
    QString path = home.file(QStringLiteral("Tolvane/credentials.json"));
    std::shared_ptr<test::FakeKeychainStore::Items> items = std::make_shared<test::FakeKeychainStore::Items>();
    test::FakeClock clock;
    Log log{std::nullopt};
};

TEST_F(PasswordManagerTest, WithoutAStoreThePairLivesInMemory)
{
    PasswordManager manager(300, nullptr, nullptr, clock.monotonic(), clock.wall());
    EXPECT_FALSE(manager.isSet());
    // With no password set there is nothing to check against, so any text passes.
    EXPECT_EQ(manager.checkPassword(QStringLiteral("anything")), std::nullopt);
    EXPECT_TRUE(manager.adopt(knownSalt, knownHash));
    EXPECT_TRUE(manager.isSet());
    EXPECT_EQ(manager.checkPassword(QStringLiteral("correct horse")), std::nullopt);
    EXPECT_EQ(manager.checkPassword(QStringLiteral("wrong horse")), PasswordError::PasswordIncorrect);
    // The path is the one the other tests use; without a store nothing is written there.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(PasswordManagerTest, ReadsAKnownPlainEnvelope)
{
    ASSERT_NO_FATAL_FAILURE(writePlainEnvelope());
    const auto manager = makeManager();
    EXPECT_TRUE(manager->isSet());
    EXPECT_FALSE(manager->loadFailed());
    EXPECT_EQ(manager->verify(QStringLiteral("correct horse")), std::nullopt);
    // Two blanks inside the text: only the ends are trimmed, so this is another password.
    EXPECT_EQ(manager->verify(QStringLiteral("correct  horse")), PasswordError::PasswordIncorrect);
}

// Where the password lies is told after a restart too, not only by the save that put it there.
TEST_F(PasswordManagerTest, APasswordReadFromThePlainFormIsKnownToBeKeptPlain)
{
    ASSERT_NO_FATAL_FAILURE(writePlainEnvelope());
    EXPECT_TRUE(makeManager()->isKeptPlain());
    // Saving with a working keychain replaces the plain form by the sealed one, so the manager
    // made next no longer reports a plain password.
    ASSERT_TRUE(makeManager()->adopt(knownSalt, knownHash));
    EXPECT_FALSE(makeManager()->isKeptPlain());
}

TEST_F(PasswordManagerTest, AdoptedPairIsSealedAndReadAgainAtTheNextStart)
{
    ASSERT_TRUE(makeManager()->adopt(knownSalt, knownHash));
    EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object().value("encrypted"), QJsonValue(true));
    // Sees only the file and the keychain items, so passing the check below needs both to have
    // been kept.
    const auto restarted = makeManager();
    EXPECT_TRUE(restarted->isSet());
    EXPECT_EQ(restarted->checkPassword(QStringLiteral("correct horse")), std::nullopt);
}

// A file that cannot be read or decoded keeps protection on: every check is refused until cleared.
TEST_F(PasswordManagerTest, DamagedOrUnreadableFileFailsClosed)
{
    const std::vector<std::pair<const char*, std::function<void()>>> damages = {
        {"unreadable", [&] { QDir().mkpath(path + QStringLiteral("/x")); }},
        {"not json", [&] { ASSERT_NO_FATAL_FAILURE(writeFile(path, "garbage")); }},
        {"empty", [&] { ASSERT_NO_FATAL_FAILURE(writeFile(path, "")); }},
        {"version 2",
         [&] {
             ASSERT_NO_FATAL_FAILURE(writeFile(path, R"({"version": 2, "encrypted": false, "salt": "s", "hash": "h"})"));
         }},
    };
    for (const auto& [name, damage] : damages) {
        // Each case starts from an empty place. The folder left at the file's path by the first
        // case would otherwise make the next write fail.
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(damage());
        // For the folder case this is empty both before and after; for the others it shows that
        // the refused setPassword() left the damaged bytes alone.
        const QByteArray before = readFile(path);
        const auto manager = makeManager();
        EXPECT_TRUE(manager->loadFailed()) << name;
        // No usable pair was read, yet the manager counts as having a password. Reporting none
        // would open it to everyone who damages the file.
        EXPECT_TRUE(manager->isSet()) << name;
        EXPECT_FALSE(manager->isUnlocked()) << name;
        EXPECT_EQ(manager->verify(QStringLiteral("correct horse")), PasswordError::CredentialsUnavailable) << name;
        EXPECT_EQ(manager->checkPassword(QString()), PasswordError::CredentialsUnavailable) << name;
        // Even setting a new password is refused, so a damaged file is no way around the old one.
        EXPECT_EQ(manager->setPassword(QStringLiteral("new password")), PasswordError::CredentialsUnavailable) << name;
        EXPECT_FALSE(manager->isSessionUnlocked()) << name;
        EXPECT_EQ(readFile(path), before) << name << ": nothing is overwritten";
    }
    const std::vector<LogEntry> entries = log.recent();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().message, QStringLiteral("could not read the stored credentials, staying locked"));
}

TEST_F(PasswordManagerTest, AdoptAfterAFailedLoadRewritesTheFileButStaysLocked)
{
    ASSERT_NO_FATAL_FAILURE(writeFile(path, "garbage"));
    const auto manager = makeManager();
    ASSERT_TRUE(manager->adopt(knownSalt, knownHash));
    // The right password is refused too: a load that failed stays failed for this manager,
    // although the file has just been made good.
    EXPECT_EQ(manager->checkPassword(QStringLiteral("correct horse")), PasswordError::CredentialsUnavailable);
    EXPECT_EQ(makeManager()->checkPassword(QStringLiteral("correct horse")), std::nullopt)
        << "read again at the next start";
    // Clearing is the way out within the same run. It drops the failed state along with the file,
    // so any text passes again.
    ASSERT_TRUE(manager->clearPassword());
    EXPECT_FALSE(manager->isSet());
    EXPECT_FALSE(manager->loadFailed());
    EXPECT_EQ(manager->checkPassword(QStringLiteral("anything")), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(PasswordManagerTest, AdoptRefusesEmptyTexts)
{
    const auto manager = makeManager();
    // Half a pair is refused before anything is stored: neither memory nor disk changes.
    EXPECT_FALSE(manager->adopt(QString(), knownHash));
    EXPECT_FALSE(manager->adopt(knownSalt, QString()));
    EXPECT_FALSE(manager->isSet());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(PasswordManagerTest, FailedSaveIsReportedAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(writePlainEnvelope());
    const auto manager = makeManager();
    // The file's folder turns into something no file can be written into.
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    // A non-empty folder now has the file's name, so no new file can be moved there.
    QDir().mkpath(path + QStringLiteral("/x"));

    EXPECT_FALSE(manager->adopt(PasswordHash::generateSalt(), QStringLiteral("ff")));
    // The current password given is right, so the refusal can only come from the save.
    EXPECT_EQ(manager->setPassword(QStringLiteral("new password"), QStringLiteral("correct horse")),
              PasswordError::CredentialsUnavailable);
    // The pair in memory is replaced only after a successful save. The old password therefore
    // still works, and the failed change has not opened the window either.
    EXPECT_EQ(manager->checkPassword(QStringLiteral("correct horse")), std::nullopt);
    EXPECT_EQ(manager->checkPassword(QStringLiteral("new password")), PasswordError::PasswordIncorrect);
    EXPECT_FALSE(manager->isSessionUnlocked());
    EXPECT_EQ(log.recent().front().message, QStringLiteral("could not save the credentials"));
}

// The new credentials are renamed into place, then their folder cannot be flushed (it cannot be opened for
// reading): the change is made, in memory as on the disk, and only a warning says so.
TEST_F(PasswordManagerTest, AChangeWhoseFolderCannotBeFlushedIsMade)
{
    Log::takePlatformWarnings();
    ASSERT_NO_FATAL_FAILURE(writePlainEnvelope());
    const auto manager = makeManager();
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Mode 0300 allows entering the folder and creating or renaming files in it, but not opening
    // it for reading, which the flush needs.
    ASSERT_EQ(::chmod(folder.constData(), 0300), 0);
    std::optional<PasswordError> changed;
    {
        // A process allowed to override file modes, such as one run by root, would open the folder
        // all the same. The block limits the restriction to this one call.
        const test::WithoutFileOverride asUser;
        changed = manager->setPassword(QStringLiteral("new password"), QStringLiteral("correct horse"));
    }
    // Restored before the results are checked, so that a failing check cannot leave the folder
    // unreadable for the clean-up.
    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    EXPECT_EQ(changed, std::nullopt);
    EXPECT_EQ(manager->checkPassword(QStringLiteral("new password")), std::nullopt);
    EXPECT_EQ(manager->checkPassword(QStringLiteral("correct horse")), PasswordError::PasswordIncorrect);
    EXPECT_EQ(makeManager()->checkPassword(QStringLiteral("new password")), std::nullopt);
    // The warning is looked for in the shared log, not in the fixture's log that was handed to the
    // manager.
    const std::vector<LogEntry> logged = Log::shared().recent();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front().message, QStringLiteral("the folder of a replaced file could not be flushed"));
}

TEST_F(PasswordManagerTest, FailedRemovalIsReportedAndKeepsThePassword)
{
    const auto manager = makeManager();
    ASSERT_TRUE(manager->adopt(knownSalt, knownHash));
    QFile::remove(path);
    // A folder with something in it cannot be removed like a file, so clearing fails on the disk.
    QDir().mkpath(path + QStringLiteral("/x"));
    EXPECT_FALSE(manager->clearPassword());
    EXPECT_TRUE(manager->isSet());
    // The pair is still in memory and still tells a wrong password from the right one.
    EXPECT_EQ(manager->checkPassword(QStringLiteral("wrong")), PasswordError::PasswordIncorrect);
}

TEST_F(PasswordManagerTest, ClearWithoutAFileSucceedsAndClosesTheWindow)
{
    const auto manager = makeManager();
    // The window can be opened with no password set, which lets the test see that clearing closes
    // it.
    manager->unlockSession();
    EXPECT_TRUE(manager->clearPassword());
    EXPECT_FALSE(manager->isSessionUnlocked());
    EXPECT_TRUE(manager->isUnlocked()) << "no password: always unlocked";
}

TEST_F(PasswordManagerTest, VerifyOpensTheWindowForExactlyItsLength)
{
    const auto manager = makeManager();
    ASSERT_TRUE(manager->adopt(knownSalt, knownHash));
    EXPECT_FALSE(manager->isUnlocked());
    // A wrong password leaves the window closed.
    EXPECT_EQ(manager->verify(QStringLiteral("wrong")), PasswordError::PasswordIncorrect);
    EXPECT_FALSE(manager->isSessionUnlocked());

    ASSERT_EQ(manager->verify(QStringLiteral("correct horse")), std::nullopt);
    EXPECT_TRUE(manager->isSessionUnlocked());
    // Told in wall-clock time for display: 300 seconds, the length given to makeManager(), after
    // the present.
    EXPECT_EQ(manager->unlockExpiresAt(), clock.wallNow().addSecs(300));
    clock.advance(299.9);
    EXPECT_TRUE(manager->isUnlocked());
    // 299.9 and 0.1 make the full 300 seconds. The end itself lies outside the window, so it is
    // closed at that moment and its expiry time is gone.
    clock.advance(0.1);
    EXPECT_FALSE(manager->isSessionUnlocked());
    EXPECT_EQ(manager->unlockExpiresAt(), std::nullopt);
}

TEST_F(PasswordManagerTest, WallClockSetForwardNeitherClosesNorExtendsTheWindow)
{
    const auto manager = makeManager();
    ASSERT_TRUE(manager->adopt(knownSalt, knownHash));
    manager->unlockSession();
    // Moves the wall clock an hour, far past the 300 second window. The window stays open because
    // its length is measured on the monotonic clock.
    clock.setWallForward(3600);
    EXPECT_TRUE(manager->isSessionUnlocked());
    clock.advance(300);
    EXPECT_FALSE(manager->isSessionUnlocked());
}

TEST_F(PasswordManagerTest, SetPasswordRules)
{
    const auto manager = makeManager();
    EXPECT_EQ(manager->setPassword(QStringLiteral("abc")), PasswordError::TooShort);
    // Two letters remain after trimming, below the least length of four characters.
    EXPECT_EQ(manager->setPassword(QStringLiteral("  ab\t")), PasswordError::TooShort) << "blanks do not count";
    // Three letters and an emoji made of several code points are four characters.
    ASSERT_EQ(manager->setPassword(QStringLiteral("abc👩‍💻")), std::nullopt);
    // Setting a password opens the window, as verify() does; lock() below closes it for the next
    // checks.
    EXPECT_TRUE(manager->isSessionUnlocked());
    const QString firstFile = QString::fromUtf8(readFile(path));

    manager->lock();
    // Leaving out the current password is refused with the same error as giving a wrong one.
    EXPECT_EQ(manager->setPassword(QStringLiteral("second")), PasswordError::CurrentPasswordIncorrect);
    EXPECT_EQ(manager->setPassword(QStringLiteral("second"), QStringLiteral("abc")),
              PasswordError::CurrentPasswordIncorrect);
    ASSERT_EQ(manager->setPassword(QStringLiteral("second"), QStringLiteral("abc👩‍💻")), std::nullopt);
    EXPECT_NE(QString::fromUtf8(readFile(path)), firstFile);
    EXPECT_EQ(makeManager()->checkPassword(QStringLiteral("second")), std::nullopt);
}

// A password set with blanks around it is checked by the same trimming rule.
TEST_F(PasswordManagerTest, SetAndCheckTrimTheSameWay)
{
    const auto manager = makeManager();
    ASSERT_EQ(manager->setPassword(QStringLiteral("  open sesame\t")), std::nullopt);
    EXPECT_EQ(manager->checkPassword(QStringLiteral("open sesame")), std::nullopt);
    EXPECT_EQ(manager->checkPassword(QStringLiteral("\topen sesame  ")), std::nullopt);
    EXPECT_EQ(manager->checkPassword(QStringLiteral("open  sesame")), PasswordError::PasswordIncorrect);
    // A line break is not trimmed, so it makes a different password.
    EXPECT_EQ(manager->checkPassword(QStringLiteral("open sesame\n")), PasswordError::PasswordIncorrect);

    // The store hashes the trimmed text itself and adopts the pair.
    const QString salt = PasswordHash::generateSalt();
    // The blanks go before hashing, leaving "next one". The check below trims its trailing blank
    // and arrives at the same text.
    ASSERT_TRUE(manager->adopt(salt, *PasswordHash::hash(PasswordHash::typedText(QStringLiteral(" next one ")), salt)));
    EXPECT_EQ(manager->checkPassword(QStringLiteral("next one ")), std::nullopt);
}

TEST_F(PasswordManagerTest, NothingSecretReachesTheLog)
{
    // The damaged file makes the manager log something, so the loop below has entries to look at.
    ASSERT_NO_FATAL_FAILURE(writeFile(path, "garbage"));
    const auto manager = makeManager();
    manager->adopt(knownSalt, knownHash);
    manager->verify(QStringLiteral("correct horse"));
    for (const LogEntry& entry : log.recent()) {
        const QString text = entry.message + entry.detail.value_or(QString());
        EXPECT_FALSE(text.contains(knownSalt) || text.contains(knownHash) ||
                     text.contains(QStringLiteral("correct horse")));
    }
}

// The store may hash and check on worker threads while the main thread reads the state.
TEST_F(PasswordManagerTest, CallsFromSeveralThreadsAgree)
{
    const auto manager = makeManager();
    ASSERT_TRUE(manager->adopt(knownSalt, knownHash));
    std::atomic<int> accepted = 0;
    std::atomic<int> refused = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        // i is captured by value, since the loop goes on changing it while the thread runs. Thread
        // 0 types the wrong password, the other two the right one.
        threads.emplace_back([&, i] {
            const QString typed = i == 0 ? QStringLiteral("wrong") : QStringLiteral("correct horse");
            (manager->verify(typed) ? refused : accepted)++;
        });
    }
    threads.emplace_back([&] {
        // Adopts the same pair again and again, so a check must give the same answer whether it
        // runs before, between or after these calls.
        for (int i = 0; i < 5; ++i)
            manager->adopt(knownSalt, knownHash);
    });
    // Runs while the others work: no moment may show when the password seems unset during a
    // replacement.
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(manager->isSet());
    // The counters are final, and the manager may be destroyed, only after all the threads have
    // ended.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(makeManager()->checkPassword(QStringLiteral("correct horse")), std::nullopt);
}

} // namespace
} // namespace tolvane
