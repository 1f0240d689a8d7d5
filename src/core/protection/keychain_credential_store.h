#pragma once

#include "protection/aes_gcm.h"

#include <memory>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>

namespace tolvane {

class KeychainStore;

struct KeychainError {
    enum class Kind { UnexpectedStatus, MalformedItem };

    Kind kind = Kind::UnexpectedStatus;
    // The secret store's error number (UnexpectedStatus only).
    int status = 0;
    QString message;

    static KeychainError unexpectedStatus(int status, QString message)
    {
        return {Kind::UnexpectedStatus, status, message};
    }
    static KeychainError malformedItem() { return {Kind::MalformedItem, 0, {}}; }

    // English, for the log.
    QString description() const;

    bool operator==(const KeychainError&) const = default;
};

// The holder of the credentials file's 256-bit key: one generic-password item of the user's secret
// store, created on first use and never rotated. It keeps no state of its own.
class KeychainCredentialStore {
public:
    static constexpr int keyLength = 32;

    using Sealed = std::variant<QByteArray, KeychainError, AesGcmError>;

    // On the system's secret store.
    KeychainCredentialStore(QString service, QString account);
    KeychainCredentialStore(QString service, QString account, std::unique_ptr<KeychainStore> backend);
    ~KeychainCredentialStore();

    KeychainCredentialStore(const KeychainCredentialStore&) = delete;
    KeychainCredentialStore& operator=(const KeychainCredentialStore&) = delete;

    // Whether a key exists or could be made; creates the key when none exists yet.
    bool isAvailable();
    Sealed seal(const QByteArray& data);
    // Never creates a key.
    Sealed open(const QByteArray& sealed);
    // Data sealed before can no longer be opened afterwards.
    void destroyKey();

    const QString& service() const { return m_service; }
    const QString& account() const { return m_account; }

private:
    std::variant<std::optional<QByteArray>, KeychainError> readKey();
    std::optional<KeychainError> writeKey(const QByteArray& key);
    std::variant<QByteArray, KeychainError> encryptionKey(bool createIfMissing);

    const QString m_service;
    const QString m_account;
    std::unique_ptr<KeychainStore> m_backend;
};

} // namespace tolvane
