#pragma once

#include "protection/credentials.h"

#include <memory>
#include <optional>

#include <QString>

namespace tolvane {

class KeychainCredentialStore;

enum class CredentialStoreError {
    // The file is sealed and no key can be had, or its payload is missing or not Base64.
    EncryptedButNoKeychain,
    // The file exists but cannot be read, or is not a regular file (a link, a pipe, a device), or is far
    // larger than any credentials file.
    ReadFailed,
    // The file, or its opened payload, is not a credentials envelope (empty, truncated, not JSON ...).
    DecodingFailed,
    // The envelope has a version this program does not know.
    UnsupportedVersion,
    // The secret store failed while the key was read for opening.
    KeychainFailed,
    // The payload does not open under the stored key (another key, an altered byte, a key of the wrong
    // length).
    OpenFailed,
    WriteFailed,
    RemoveFailed,
};

struct CredentialStoreFailure {
    CredentialStoreError error = CredentialStoreError::ReadFailed;
    QString detail;

    // English, for the log; never holds a salt, hash or key.
    QString description() const;

    bool operator==(const CredentialStoreFailure&) const = default;
};

// The credentials file: an envelope with a version and either the AES-GCM-sealed salt and hash
// (under the key the secret store holds) or, when no key can be had, the plain salt and hash.
// A file that exists and cannot be turned into credentials is a failure, never "no password".
class CredentialStore {
public:
    struct LoadResult {
        // No value and no failure: no file, so no password is set.
        std::optional<Credentials> credentials;
        std::optional<CredentialStoreFailure> failure;
        // The credentials were read from the sealed form; otherwise they lie in the file as they are.
        bool sealed = false;
    };

    // On the default file with a keychain item of the bundle identifier + ".credentials" and the login name.
    CredentialStore();
    // Without a keychain the file is always written in the plain form.
    CredentialStore(QString filePath, std::unique_ptr<KeychainCredentialStore> keychain);
    ~CredentialStore();

    CredentialStore(const CredentialStore&) = delete;
    CredentialStore& operator=(const CredentialStore&) = delete;

    LoadResult load() const;
    // The plain form is written when sealing fails; only a failure to write the file is reported. After a
    // write, `sealed` (when given) says which form the file holds.
    std::optional<CredentialStoreFailure> save(const Credentials& credentials, bool* sealed = nullptr) const;
    // A missing file is no failure. The keychain key stays.
    std::optional<CredentialStoreFailure> clear() const;
    // Creates the key when none exists.
    bool isEncryptionAvailable() const;

    const QString& filePath() const { return m_filePath; }

private:
    const QString m_filePath;
    std::unique_ptr<KeychainCredentialStore> m_keychain;
};

} // namespace tolvane
