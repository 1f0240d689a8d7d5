/*
 * Runs CredentialStore against a real file in a temporary home and an in-memory keychain, and
 * fixes the envelope format and the error for each kind of unusable file. Saving seals the
 * credentials when the keychain works and writes them in plain otherwise; loading follows what the
 * file says. A result with neither credentials nor failure means that no password is set, so a
 * file that exists but cannot be used has to show up as a failure. Stores are built anew from the
 * fixture's path and items, so what one saves another gets only through these two.
 */
#include "protection/credential_store.h"

#include "fake_keychain_store.h"
#include "protection/aes_gcm.h"
#include "protection/keychain_credential_store.h"
#include "support/bounded_fifo.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolvane {
namespace {

// Service and account go to the keychain store and into storeKey(), and must match there, or the
// store would not find the planted key.
const QString service = QStringLiteral("org.tolvane.app.credentials");
const QString account = QStringLiteral("ada");
// Key, nonce and payload of a sealed envelope made outside this code base (Python's cryptography).
const QByteArray knownKey = QByteArray::fromHex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
// Begins with the 12-byte nonce, like the output of AesGcm::seal(). Coming from another
// implementation, it checks the format itself, which a save followed by a load cannot.
const QByteArray knownSealed = QByteArray::fromHex("cafebabefacedbaddecaf888f03e80b40da659d873475c07e71006868"
                                                   "0fc47eec8b0557239b5f0e1cd0539b9f2ede0bcae04d00fea1e"
                                                   "e7557d455f7c16fd91f75bd6fe3c64cbef3af14ea59906ce1937828c1"
                                                   "f2b2ab7a23f9e999387fea4ccd78f75cd6a3f1479b53ca77d96"
                                                   "0398f0eb7e17f710313cb91e1454a9cee4ed0ddc0aa860acca504fcc7"
                                                   "1ea8030d8fa558280874940ee8dabdd6b4b283c2e32ad018bb7"
                                                   "9e56337514c25d9bea1a98921ff7fc65ff543576c713a29f19e8293c7"
                                                   "d31ca391972948f79c6189ea3b1bc7f4177c26468c1c911efd3"
                                                   "82e28e26f3adbccf255afcbd3d7104744764b23bc5d8c210cf");
const Credentials knownCredentials{QStringLiteral("ab").repeated(32), QStringLiteral("cd").repeated(64)};

// The marker for a file that cannot be opened differs from the contents used here, so a lost file
// is not taken for an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE leaves only the function it stands in; callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop the test as well.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The payload goes in as JSON source without escaping, so a caller can pass an escape sequence on
// purpose, as the line break case does.
QByteArray sealedEnvelope(const QString& payload)
{
    return QStringLiteral("{\"encrypted\": true, \"payload\": \"%1\", \"version\": 1}").arg(payload).toUtf8();
}

class CredentialStoreTest : public testing::Test {
protected:
    // Each call gives a new store over the same file and the same items, with nothing remembered
    // from earlier ones. Without a keychain the store gets a null pointer.
    std::unique_ptr<CredentialStore> makeStore(bool withKeychain = true)
    {
        std::unique_ptr<KeychainCredentialStore> keychain;
        if (withKeychain)
            keychain = std::make_unique<KeychainCredentialStore>(service, account,
                                                                 std::make_unique<test::FakeKeychainStore>(items));
        return std::make_unique<CredentialStore>(path, std::move(keychain));
    }

    void storeKey(const QByteArray& key) { items->values[{service, account}] = key; }

    QJsonObject savedObject() const { return QJsonDocument::fromJson(readAll(path)).object(); }

    test::TempHome home;
    // Built from home, so it must be declared after it.
    QString path = home.file(QStringLiteral("support/Tolvane/credentials.json"));
    std::shared_ptr<test::FakeKeychainStore::Items> items = std::make_shared<test::FakeKeychainStore::Items>();
};

TEST_F(CredentialStoreTest, NoFileIsNoPassword)
{
    const CredentialStore::LoadResult result = makeStore()->load();
    EXPECT_FALSE(result.credentials);
    EXPECT_FALSE(result.failure);
}

TEST_F(CredentialStoreTest, SavesSealedWithAWorkingKeychain)
{
    const Credentials credentials{QStringLiteral("salt-text"), QStringLiteral("hash-text")};
    // The items start empty, so save() has to make a key and put it in the keychain; the store
    // that loads below can open the file only with that key.
    ASSERT_FALSE(makeStore()->save(credentials));
    const QJsonObject saved = savedObject();
    EXPECT_EQ(saved.keys(), (QStringList{"encrypted", "payload", "version"}));
    EXPECT_EQ(saved.value("encrypted"), QJsonValue(true));
    EXPECT_EQ(saved.value("version"), QJsonValue(1));
    EXPECT_FALSE(readAll(path).contains("salt-text"));
    EXPECT_EQ(makeStore()->load().credentials, credentials);
}

TEST_F(CredentialStoreTest, SavesPlainWithoutAKeychainOrWhenItIsLocked)
{
    const Credentials credentials{QStringLiteral("salt-text"), QStringLiteral("hash-text")};
    // The first round has no keychain, the second has one whose calls fail. Both must write the
    // plain form, and the load at the end goes without a keychain to show that plain files need
    // none.
    for (const bool locked : {false, true}) {
        items->failing = locked;
        ASSERT_FALSE(makeStore(locked)->save(credentials));
        const QJsonObject saved = savedObject();
        EXPECT_EQ(saved.keys(), (QStringList{"encrypted", "hash", "salt", "version"}));
        EXPECT_EQ(saved.value("encrypted"), QJsonValue(false));
        const QByteArray text = readAll(path);
        // keys() returns sorted names whatever the order in the file, so that order is checked on
        // the raw text.
        EXPECT_LT(text.indexOf("\"encrypted\""), text.indexOf("\"hash\""));
        EXPECT_LT(text.indexOf("\"salt\""), text.indexOf("\"version\""));
        EXPECT_EQ(makeStore(false)->load().credentials, credentials);
    }
}

TEST_F(CredentialStoreTest, OpensAKnownSealedEnvelope)
{
    storeKey(knownKey);
    ASSERT_NO_FATAL_FAILURE(writeAll(path, sealedEnvelope(QString::fromLatin1(knownSealed.toBase64()))));
    const CredentialStore::LoadResult result = makeStore()->load();
    ASSERT_FALSE(result.failure) << result.failure->description().toStdString();
    EXPECT_EQ(result.credentials, knownCredentials);
}

TEST_F(CredentialStoreTest, SavedFileIsPrivateAndReplacesAWiderOne)
{
    ASSERT_NO_FATAL_FAILURE(writeAll(path, "{}"));
    // Starts from mode 0644, readable by group and others, so keeping the old file's permissions
    // would fail the check for 0600.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_FALSE(makeStore()->save({QStringLiteral("s"), QStringLiteral("h")}));
    // Owner, group and other bits only (the "user" bits repeat the owner's for the running user).
    const QFile::Permissions mode = QFileInfo(path).permissions() & QFile::Permissions(0x7077);
    EXPECT_EQ(mode, QFile::ReadOwner | QFile::WriteOwner);
    // A temporary file left in the folder would show up in this list.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"credentials.json"});
}

TEST_F(CredentialStoreTest, SavingCreatesTheMissingSupportFolder)
{
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
    EXPECT_FALSE(makeStore()->save({QStringLiteral("s"), QStringLiteral("h")}));
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(CredentialStoreTest, PlainEnvelopeWithEmptyTextsIsARecord)
{
    // Empty salt and hash still count as a set password, unlike a missing file, which gives no
    // credentials at all.
    ASSERT_NO_FATAL_FAILURE(writeAll(path, R"({"encrypted": false, "hash": "", "salt": "", "version": 1})"));
    EXPECT_EQ(makeStore()->load().credentials, (Credentials{QString(), QString()}));
}

// Every file that exists but gives no credentials is a failure with its own code, and stays as it was.
TEST_F(CredentialStoreTest, DamagedFilesAreFailuresAndStayUntouched)
{
    const QString knownPayload = QString::fromLatin1(knownSealed.toBase64());
    QString alteredPayload = knownPayload;
    // Character 30 covers parts of bytes 22 and 23 of the sealed data, past the 12-byte nonce, so
    // the change hits ciphertext. The base64 stays valid, but the tag no longer matches.
    alteredPayload[30] = alteredPayload[30] == u'A' ? u'B' : u'A';
    // The doubled backslash puts the JSON escape \n into the file: the JSON still parses, and the
    // payload then has a line break after 40 characters, which strict base64 does not allow.
    const QString brokenLine = knownPayload.left(40) + QStringLiteral("\\n") + knownPayload.mid(40);
    // Opens with the known key, but to an array where an object belongs, so the failure comes
    // after decryption.
    const QString notCredentials =
        QString::fromLatin1(std::get<QByteArray>(AesGcm::seal("[1,2]", knownKey)).toBase64());

    struct Case {
        const char* name;
        QByteArray bytes;
        CredentialStoreError error;
        // Planted in the keychain before the load; only the cases about the key itself set
        // another.
        QByteArray key = knownKey;
    };
    // Broken JSON and missing or mistyped fields give DecodingFailed, an absent or malformed
    // payload EncryptedButNoKeychain, and a well-formed payload that does not open OpenFailed. The
    // version 2 files are otherwise complete, so the version alone must be what refuses them.
    const std::vector<Case> cases = {
        {"empty", "", CredentialStoreError::DecodingFailed},
        {"truncated", R"({"encrypted": false, "hash": "ab)", CredentialStoreError::DecodingFailed},
        {"not json", "credentials", CredentialStoreError::DecodingFailed},
        {"array", "[]", CredentialStoreError::DecodingFailed},
        {"no encrypted", R"({"version": 1, "salt": "s", "hash": "h"})", CredentialStoreError::DecodingFailed},
        {"version text", R"({"version": "1", "encrypted": false, "salt": "s", "hash": "h"})",
         CredentialStoreError::DecodingFailed},
        {"salt number", R"({"version": 1, "encrypted": false, "salt": 5, "hash": "h"})",
         CredentialStoreError::DecodingFailed},
        {"no hash", R"({"version": 1, "encrypted": false, "salt": "s"})", CredentialStoreError::DecodingFailed},
        {"version 2", R"({"version": 2, "encrypted": false, "salt": "s", "hash": "h"})",
         CredentialStoreError::UnsupportedVersion},
        {"version 2 sealed", sealedEnvelope(knownPayload).replace("\"version\": 1", "\"version\": 2"),
         CredentialStoreError::UnsupportedVersion},
        {"no payload", R"({"version": 1, "encrypted": true})", CredentialStoreError::EncryptedButNoKeychain},
        {"payload not base64", sealedEnvelope(QStringLiteral("%%%%")), CredentialStoreError::EncryptedButNoKeychain},
        {"payload with a line break", sealedEnvelope(brokenLine), CredentialStoreError::EncryptedButNoKeychain},
        {"payload without padding", sealedEnvelope(knownPayload.chopped(1)),
         CredentialStoreError::EncryptedButNoKeychain},
        {"wrong tag", sealedEnvelope(alteredPayload), CredentialStoreError::OpenFailed},
        {"another key", sealedEnvelope(knownPayload), CredentialStoreError::OpenFailed, QByteArray(32, 'x')},
        {"key of the wrong length", sealedEnvelope(knownPayload), CredentialStoreError::OpenFailed,
         QByteArray(20, 'x')},
        {"sealed non-record", sealedEnvelope(notCredentials), CredentialStoreError::DecodingFailed},
    };
    for (const Case& c : cases) {
        storeKey(c.key);
        ASSERT_NO_FATAL_FAILURE(writeAll(path, c.bytes));
        const CredentialStore::LoadResult result = makeStore()->load();
        ASSERT_TRUE(result.failure) << c.name;
        EXPECT_EQ(result.failure->error, c.error) << c.name << ": " << result.failure->description().toStdString();
        EXPECT_FALSE(result.credentials) << c.name;
        // A load that rewrote or removed the damaged file would be caught here.
        EXPECT_EQ(readAll(path), c.bytes) << c.name;
    }
}

TEST_F(CredentialStoreTest, SealedFileWithoutAKeychainIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(writeAll(path, sealedEnvelope(QString::fromLatin1(knownSealed.toBase64()))));
    EXPECT_EQ(makeStore(false)->load().failure->error, CredentialStoreError::EncryptedButNoKeychain);
    // A keychain that is there but locked must give the same error as none.
    items->failing = true;
    EXPECT_EQ(makeStore(true)->load().failure->error, CredentialStoreError::EncryptedButNoKeychain);
}

TEST_F(CredentialStoreTest, UnreadableFileIsAReadFailure)
{
    // A folder at the path cannot be read as a file, yet must not pass for a missing one, which
    // would mean no password.
    QDir().mkpath(path);
    EXPECT_EQ(makeStore()->load().failure->error, CredentialStoreError::ReadFailed);
}

// Only a regular file of its own, of the size a credentials file has, is read; anything else is a read
// failure (the password stays set) and stays where it is.
TEST_F(CredentialStoreTest, WhatIsNoSmallRegularFileIsAReadFailureAndStays)
{
    const QByteArray plain = R"({"encrypted": false, "hash": "h", "salt": "s", "version": 1})";
    const QString other = home.file(QStringLiteral("elsewhere.json"));
    // Lives outside the lambda, since the pipe must still be there while load() runs, and stays
    // null until its case comes up, hence the null check before hung().
    std::unique_ptr<test::BoundedFifo> fifo;
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    // The link leads to a valid envelope, and the padded file is valid JSON too, as trailing
    // spaces are allowed, so only the kind or the size of the file can be the reason for refusing
    // it.
    const std::vector<Case> cases = {
        {"a link to a plain envelope",
         [&] {
             ASSERT_NO_FATAL_FAILURE(writeAll(other, plain));
             QFile::link(other, path);
         },
         "not a regular file"},
        {"a pipe", [&] { fifo = std::make_unique<test::BoundedFifo>(path); }, "not a regular file"},
        {"a plain envelope padded past 64 KiB",
         [&] { ASSERT_NO_FATAL_FAILURE(writeAll(path, plain + QByteArray(64 * 1024, ' '))); }, "larger than"},
    };
    for (const Case& c : cases) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Clears what the case before left; for the link this removes the link and not its target.
        QFile::remove(path);
        ASSERT_NO_FATAL_FAILURE(c.make());
        const QFileInfo before(path);
        const CredentialStore::LoadResult result = makeStore()->load();
        EXPECT_FALSE(fifo && fifo->hung()) << c.name;
        ASSERT_TRUE(result.failure) << c.name;
        EXPECT_EQ(result.failure->error, CredentialStoreError::ReadFailed) << c.name;
        EXPECT_TRUE(result.failure->detail.contains(QString::fromLatin1(c.reason))) << c.name;
        EXPECT_FALSE(result.credentials) << c.name;
        const QFileInfo after(path);
        EXPECT_EQ(after.isSymLink(), before.isSymLink()) << c.name;
        EXPECT_EQ(after.size(), before.size()) << c.name;
    }
    EXPECT_EQ(readAll(other), plain);
}

TEST_F(CredentialStoreTest, AFileOfUpTo64KiBIsRead)
{
    const QByteArray plain = R"({"encrypted": false, "hash": "h", "salt": "s", "version": 1})";
    // The envelope has 60 bytes, so 65476 spaces bring it to exactly 65536, the largest size that
    // is read.
    ASSERT_NO_FATAL_FAILURE(writeAll(path, plain + QByteArray(64 * 1024 - plain.size(), ' ')));
    EXPECT_EQ(makeStore()->load().credentials, (Credentials{QStringLiteral("s"), QStringLiteral("h")}));
}

TEST_F(CredentialStoreTest, FailedWriteIsReportedAndLeavesNothingBehind)
{
    // A folder in the file's place cannot be replaced by a file.
    QDir().mkpath(path + QStringLiteral("/keep"));
    const std::optional<CredentialStoreFailure> failure = makeStore()->save({QStringLiteral("s"), QStringLiteral("h")});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, CredentialStoreError::WriteFailed);
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/keep")).isDir());
    // Only the folder itself may be listed; a leftover temporary file would be a second entry.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"credentials.json"});
}

TEST_F(CredentialStoreTest, FolderThatCannotBeMadeIsAWriteFailure)
{
    // Creates support, then puts a file where the Tolvane folder has to go.
    ASSERT_NO_FATAL_FAILURE(
        writeAll(home.file(QStringLiteral("support/Tolvane")), "a file where the folder should be"));
    EXPECT_EQ(makeStore()->save({QStringLiteral("s"), QStringLiteral("h")})->error, CredentialStoreError::WriteFailed);
}

TEST_F(CredentialStoreTest, ClearRemovesTheFileAndIsRepeatable)
{
    const auto store = makeStore();
    ASSERT_FALSE(store->save({QStringLiteral("s"), QStringLiteral("h")}));
    EXPECT_FALSE(store->clear());
    // This call finds no file and must still report success.
    EXPECT_FALSE(store->clear());
    EXPECT_FALSE(store->load().credentials);
    EXPECT_FALSE(store->load().failure);
    EXPECT_EQ(items->values.size(), 1u) << "the keychain key stays";
}

TEST_F(CredentialStoreTest, FailedRemovalIsReported)
{
    // The inner folder keeps the outer one from being empty, so removing it fails.
    QDir().mkpath(path + QStringLiteral("/keep"));
    EXPECT_EQ(makeStore()->clear()->error, CredentialStoreError::RemoveFailed);
}

} // namespace
} // namespace tolvane
