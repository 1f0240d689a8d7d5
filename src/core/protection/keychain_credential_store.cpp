/*
 * Keeps an encryption key in a secret store backend and seals or opens data under it with AES-GCM.
 * Sealing and opening ask encryptionKey for the key on each call, since nothing is cached. A
 * keychain failure and a cipher failure come back as different alternatives of one variant, so
 * callers can tell them apart.
 */
#include "protection/keychain_credential_store.h"

#include "platform/keychain_store.h"
#include "platform/qt_keychain_store.h"
#include "protection/secure_random.h"

namespace tolvane {

QString KeychainError::description() const
{
    if (kind == Kind::MalformedItem)
        return QStringLiteral("the keychain holds no usable key");
    return QStringLiteral("the keychain failed with status %1: %2").arg(status).arg(message);
}

KeychainCredentialStore::KeychainCredentialStore(QString service, QString account)
    : KeychainCredentialStore(std::move(service), std::move(account), std::make_unique<QtKeychainStore>())
{
}

KeychainCredentialStore::KeychainCredentialStore(QString service, QString account,
                                                 std::unique_ptr<KeychainStore> backend)
    : m_service(std::move(service))
    , m_account(std::move(account))
    , m_backend(std::move(backend))
{
}

KeychainCredentialStore::~KeychainCredentialStore() = default;

// A missing item is a success with an empty optional, not an error. That lets encryptionKey tell
// "no key yet" from a store that failed, where no new key may be made.
std::variant<std::optional<QByteArray>, KeychainError> KeychainCredentialStore::readKey()
{
    KeychainReply reply = m_backend->read(m_service, m_account);
    switch (reply.status) {
    case KeychainReply::Status::ItemNotFound:
        return std::optional<QByteArray>();
    case KeychainReply::Status::Failed:
        return KeychainError::unexpectedStatus(reply.code, reply.message);
    case KeychainReply::Status::Success:
        break;
    }
    return std::optional<QByteArray>(std::move(reply.data));
}

std::optional<KeychainError> KeychainCredentialStore::writeKey(const QByteArray& key)
{
    // The reply is ignored because there is normally nothing to remove: encryptionKey writes only
    // after a read has found no item.
    m_backend->remove(m_service, m_account);
    const KeychainReply reply = m_backend->write(m_service, m_account, key);
    if (reply.status != KeychainReply::Status::Success)
        return KeychainError::unexpectedStatus(reply.code, reply.message);
    return std::nullopt;
}

std::variant<QByteArray, KeychainError> KeychainCredentialStore::encryptionKey(bool createIfMissing)
{
    auto read = readKey();
    if (auto* error = std::get_if<KeychainError>(&read))
        return *error;
    // A stored key is returned whatever its length and is not replaced, since a new one could not
    // open what was sealed before.
    if (auto& stored = std::get<std::optional<QByteArray>>(read))
        return *stored;
    // Opening ends here when there is no key: a fresh one could not open existing data, so the
    // absence is reported.
    if (!createIfMissing)
        return KeychainError::malformedItem();
    const std::optional<QByteArray> key = SecureRandom::bytes(keyLength);
    // The backend gave no code for this failure, so -1 fills the status.
    if (!key)
        return KeychainError::unexpectedStatus(-1, QStringLiteral("no random bytes for a new key"));
    if (std::optional<KeychainError> error = writeKey(*key))
        return *error;
    // Reached only once the key is stored, so nothing is sealed under a key that would then be
    // lost.
    return *key;
}

bool KeychainCredentialStore::isAvailable()
{
    return std::holds_alternative<QByteArray>(encryptionKey(true));
}

KeychainCredentialStore::Sealed KeychainCredentialStore::seal(const QByteArray& data)
{
    auto key = encryptionKey(true);
    if (auto* error = std::get_if<KeychainError>(&key))
        return *error;
    auto sealed = AesGcm::seal(data, std::get<QByteArray>(key));
    if (auto* error = std::get_if<AesGcmError>(&sealed))
        return *error;
    return std::get<QByteArray>(sealed);
}

KeychainCredentialStore::Sealed KeychainCredentialStore::open(const QByteArray& sealed)
{
    auto key = encryptionKey(false);
    if (auto* error = std::get_if<KeychainError>(&key))
        return *error;
    auto opened = AesGcm::open(sealed, std::get<QByteArray>(key));
    if (auto* error = std::get_if<AesGcmError>(&opened))
        return *error;
    return std::get<QByteArray>(opened);
}

void KeychainCredentialStore::destroyKey()
{
    m_backend->remove(m_service, m_account);
}

} // namespace tolvane
