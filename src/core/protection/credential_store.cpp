/*
 * Keeps the password's salt and hash in one JSON file, sealed under a keychain key when that
 * works. save() wraps the record in an envelope whose `encrypted` flag says which form was
 * written, and load() follows that flag back, checking file, JSON, version and contents in turn.
 * Each failing step has its own error, so a caller can tell a missing password from one that is
 * set but cannot be read. The file path and the keychain are fixed at construction, and nothing
 * read is cached.
 */
#include "protection/credential_store.h"

#include "base/json_writer.h"
#include "base/keyed_reader.h"
#include "base/size_limits.h"
#include "platform/app_paths.h"
#include "platform/data_file.h"
#include "platform/private_directory.h"
#include "platform/private_file.h"
#include "platform/user_account.h"
#include "protection/keychain_credential_store.h"
#include "protection/password_constants.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tolvane {
namespace {

// The outer record of the file. With `encrypted` set, `payload` holds the sealed credentials as
// Base64; otherwise `salt` and `hash` hold them directly.
struct Envelope {
    qint64 version = PasswordConstants::credentialsVersion;
    bool encrypted = false;
    std::optional<QString> payload;
    std::optional<QString> salt;
    std::optional<QString> hash;

    static std::optional<Envelope> fromJson(const QJsonValue& json)
    {
        if (!json.isObject())
            return std::nullopt;
        const KeyedReader reader(json.toObject());
        const auto version = reader.required<qint64>(QStringLiteral("version"));
        const auto encrypted = reader.required<bool>(QStringLiteral("encrypted"));
        const auto payload = reader.optional<QString>(QStringLiteral("payload"));
        const auto salt = reader.optional<QString>(QStringLiteral("salt"));
        const auto hash = reader.optional<QString>(QStringLiteral("hash"));
        // One read without a result rejects the whole envelope. Which of payload, salt and hash
        // must be present depends on `encrypted`, and load() checks that.
        if (!version || !encrypted || !payload || !salt || !hash)
            return std::nullopt;
        return Envelope{*version, *encrypted, *payload, *salt, *hash};
    }

    QJsonObject toJson() const
    {
        return KeyedWriter()
            .set(QStringLiteral("version"), version)
            .set(QStringLiteral("encrypted"), encrypted)
            .set(QStringLiteral("payload"), payload)
            .set(QStringLiteral("salt"), salt)
            .set(QStringLiteral("hash"), hash)
            .object();
    }
};

CredentialStoreFailure failure(CredentialStoreError error, QString detail = {})
{
    return {error, std::move(detail)};
}

// Standard Base64 with padding and nothing else: no blanks or line breaks are skipped.
std::optional<QByteArray> strictBase64(const QString& text)
{
    // toLatin1() replaces characters it cannot represent, so converting back and comparing reveals
    // them. The length test demands the padding: "QUI=" decodes to "AB", while "QUI" is refused.
    // Empty text passes and gives empty bytes.
    const QByteArray ascii = text.toLatin1();
    if (ascii.size() % 4 != 0 || QString::fromLatin1(ascii) != text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Serves both the file and the opened payload. A valid document whose top level is an array is
// refused too, since both records are objects.
std::optional<QJsonValue> parseJson(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return QJsonValue(document.object());
}

} // namespace

// Joins a fixed sentence for the error with the detail, if there is one: the detail "version 7"
// gives "the credentials file has an unknown version: version 7".
QString CredentialStoreFailure::description() const
{
    QString text;
    switch (error) {
    case CredentialStoreError::EncryptedButNoKeychain:
        text = QStringLiteral("the credentials are sealed and no keychain key is available");
        break;
    case CredentialStoreError::ReadFailed:
        text = QStringLiteral("the credentials file cannot be read");
        break;
    case CredentialStoreError::DecodingFailed:
        text = QStringLiteral("the credentials file cannot be decoded");
        break;
    case CredentialStoreError::UnsupportedVersion:
        text = QStringLiteral("the credentials file has an unknown version");
        break;
    case CredentialStoreError::KeychainFailed:
        text = QStringLiteral("the keychain failed while the credentials were opened");
        break;
    case CredentialStoreError::OpenFailed:
        text = QStringLiteral("the sealed credentials do not open under the keychain key");
        break;
    case CredentialStoreError::WriteFailed:
        text = QStringLiteral("the credentials file cannot be written");
        break;
    case CredentialStoreError::RemoveFailed:
        text = QStringLiteral("the credentials file cannot be removed");
        break;
    }
    return detail.isEmpty() ? text : text + QStringLiteral(": ") + detail;
}

// Delegates to the constructor below with the application's own file and a keychain store for the
// current login name.
CredentialStore::CredentialStore()
    : CredentialStore(AppPaths::credentialsFile(),
                      std::make_unique<KeychainCredentialStore>(
                          AppPaths::bundleIdentifier() + QStringLiteral(".credentials"), UserAccount::loginName()))
{
}

// Takes ownership of the keychain store. It may be null: load(), save() and
// isEncryptionAvailable() test the pointer before using it.
CredentialStore::CredentialStore(QString filePath, std::unique_ptr<KeychainCredentialStore> keychain)
    : m_filePath(std::move(filePath))
    , m_keychain(std::move(keychain))
{
}

// Destroying the unique_ptr needs the complete KeychainCredentialStore type, which this source
// includes.
CredentialStore::~CredentialStore() = default;

// The result holds credentials, a failure, or neither. Neither means that no file exists, so no
// password has been set.
CredentialStore::LoadResult CredentialStore::load() const
{
    // A file that cannot be read stays where it is: the password stays set and a retry may read it.
    const DataFile::Contents contents =
        DataFile::read(m_filePath, SizeLimits::credentialsFileBytes, DataFile::Links::Refuse);
    // Must come before the general error test, or a first start without a file would be reported
    // as a read failure.
    if (contents.error == DataFile::ReadError::Missing)
        return {};
    if (contents.error)
        return {std::nullopt, failure(CredentialStoreError::ReadFailed, contents.detail)};

    const std::optional<QJsonValue> json = parseJson(contents.bytes);
    const std::optional<Envelope> envelope = json ? Envelope::fromJson(*json) : std::nullopt;
    if (!envelope)
        return {std::nullopt, failure(CredentialStoreError::DecodingFailed)};
    // Tested before any credential field is used, because another version may give those fields a
    // different meaning.
    if (envelope->version != PasswordConstants::credentialsVersion)
        return {std::nullopt,
                failure(CredentialStoreError::UnsupportedVersion, QStringLiteral("version %1").arg(envelope->version))};

    if (!envelope->encrypted) {
        if (!envelope->salt || !envelope->hash)
            return {std::nullopt,
                    failure(CredentialStoreError::DecodingFailed, QStringLiteral("salt or hash missing"))};
        return {Credentials{*envelope->salt, *envelope->hash}, std::nullopt};
    }

    if (!m_keychain || !m_keychain->isAvailable())
        return {std::nullopt, failure(CredentialStoreError::EncryptedButNoKeychain)};
    if (!envelope->payload)
        return {std::nullopt, failure(CredentialStoreError::EncryptedButNoKeychain, QStringLiteral("no payload"))};
    const std::optional<QByteArray> sealed = strictBase64(*envelope->payload);
    if (!sealed)
        return {std::nullopt,
                failure(CredentialStoreError::EncryptedButNoKeychain, QStringLiteral("the payload is not Base64"))};

    // Opening can fail in two ways that are reported apart: the keychain itself fails, or it works
    // and the data does not open under its key.
    const KeychainCredentialStore::Sealed opened = m_keychain->open(*sealed);
    if (const auto* error = std::get_if<KeychainError>(&opened))
        return {std::nullopt, failure(CredentialStoreError::KeychainFailed, error->description())};
    if (std::holds_alternative<AesGcmError>(opened))
        return {std::nullopt, failure(CredentialStoreError::OpenFailed)};
    // Both error alternatives have returned by now, so std::get finds the bytes.
    const std::optional<QJsonValue> inner = parseJson(std::get<QByteArray>(opened));
    std::optional<Credentials> credentials = inner ? Credentials::fromJson(*inner) : std::nullopt;
    if (!credentials)
        return {std::nullopt, failure(CredentialStoreError::DecodingFailed,
                                      QStringLiteral("the opened payload is no credentials record"))};
    // The last value, true, marks credentials that came from a sealed payload.
    return {std::move(credentials), std::nullopt, true};
}

// Builds the whole envelope in memory before it touches the disk, so the file is written in a
// single call.
std::optional<CredentialStoreFailure> CredentialStore::save(const Credentials& credentials, bool* sealed) const
{
    Envelope envelope;
    if (m_keychain && m_keychain->isAvailable()) {
        const QByteArray compact = writeJson(credentials.toJson(), JsonStyle{.pretty = false});
        const KeychainCredentialStore::Sealed box = m_keychain->seal(compact);
        if (const auto* bytes = std::get_if<QByteArray>(&box)) {
            envelope.encrypted = true;
            // Base64 is pure ASCII, so the conversion loses nothing and strictBase64() accepts the
            // text on loading.
            envelope.payload = QString::fromLatin1(bytes->toBase64());
        }
    }
    // Fills exactly one of the two forms, matching the flag that load() branches on. Setting
    // `payload` without `encrypted` would make load() look for a salt and hash that are not there.
    if (!envelope.encrypted) {
        envelope.salt = credentials.salt;
        envelope.hash = credentials.hash;
    }
    const QByteArray bytes = writeJson(envelope.toJson(), JsonStyle{.pretty = true});
    const QString folder = QFileInfo(m_filePath).absolutePath();
    // The folder has to exist before the file can be written into it.
    if (!ensurePrivateDirectory(folder))
        return failure(CredentialStoreError::WriteFailed, QStringLiteral("cannot create the folder %1").arg(folder));
    if (std::optional<QString> error = PrivateFile::write(m_filePath, bytes))
        return failure(CredentialStoreError::WriteFailed, *error);
    // Set only after a successful write; on failure the caller's variable keeps its value. A null
    // pointer means the caller does not want to know.
    if (sealed)
        *sealed = envelope.encrypted;
    return std::nullopt;
}

// Removes the file only and leaves the keychain alone. With no file there is nothing to do, and
// that counts as success, so calling it twice is fine.
std::optional<CredentialStoreFailure> CredentialStore::clear() const
{
    const QFileInfo info(m_filePath);
    // exists() follows a symbolic link and is false when the target is gone. The second test
    // catches such a dangling link, so that it is removed as well.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    QFile file(m_filePath);
    if (!file.remove())
        return failure(CredentialStoreError::RemoveFailed, file.errorString());
    return std::nullopt;
}

bool CredentialStore::isEncryptionAvailable() const
{
    // The same condition that save() tests before it tries to seal. It says nothing about the form
    // of a file already on disk.
    return m_keychain && m_keychain->isAvailable();
}

} // namespace tolvane
