#pragma once

#include "base/clock_sources.h"
#include "protection/password_constants.h"
#include "protection/password_error.h"
#include "protection/unlock_session.h"

#include <memory>
#include <mutex>
#include <optional>

#include <QDateTime>
#include <QString>

namespace tolvane {

class CredentialStore;
class Log;

// Knows whether an unlock password is set and whether a typed one matches; holds only its salt and hash
// and the unlock window. Every operation may be called from any thread: the fields are guarded by one
// lock, which is never held while a hash is derived or the credentials file or keychain is used, and
// changes of the pair are written one at a time, so the store may hash and check on a worker thread.
class PasswordManager {
public:
    // With a store the salt and hash are loaded at once; a failed load fails closed: a password counts
    // as set and every check is refused until the password is cleared.
    explicit PasswordManager(double ttl = PasswordConstants::defaultUnlockTTL,
                             std::unique_ptr<CredentialStore> store = nullptr, Log* log = nullptr,
                             MonotonicSource monotonic = systemMonotonicClock, WallClock now = systemWallClock);
    ~PasswordManager();

    PasswordManager(const PasswordManager&) = delete;
    PasswordManager& operator=(const PasswordManager&) = delete;

    bool isSet() const;
    bool loadFailed() const;
    // Whether the password saved last was written in the plain form (the secret store refused to seal it),
    // and where: the credentials file, private to the user.
    bool isKeptPlain() const;
    QString credentialsFile() const;
    // After a failed load (a keyring that answered late or was locked), reads the credentials again.
    // True when they are known now; a failure stays logged once, from the construction.
    bool retryLoad();

    // Keeps a salt and hash made by the caller. False, with nothing changed, when either is empty or the
    // credentials file could not be written.
    bool adopt(const QString& salt, const QString& hash);
    // The typed texts go through PasswordHash::typedText. Opens the unlock window on success; a failed
    // write of the file is CredentialsUnavailable and changes nothing.
    PasswordResult setPassword(const QString& password, const std::optional<QString>& currentPassword = std::nullopt);
    // Success for any text when no password is set. The typed text goes through PasswordHash::typedText.
    PasswordResult checkPassword(const QString& password) const;
    // checkPassword; a success opens the unlock window.
    PasswordResult verify(const QString& password);
    // Removes the password and the credentials file and closes the window. False, with nothing changed,
    // when the file exists and cannot be removed.
    bool clearPassword();

    // True when no password is set, else while the window is open.
    bool isUnlocked() const;
    bool isSessionUnlocked() const;
    std::optional<QDateTime> unlockExpiresAt() const;
    void unlockSession();
    void lock();

private:
    struct Pair {
        std::optional<QString> salt;
        std::optional<QString> hash;

        bool operator==(const Pair&) const = default;
    };

    // The pair as it is now, copied under the lock so that hashing runs without it; no value while the
    // stored credentials could not be read.
    std::optional<Pair> currentPair() const;
    // Writes the pair; the caller holds m_writeMutex.
    bool persist(const QString& salt, const QString& hash);

    mutable std::mutex m_mutex;
    // Serialises every change of the pair together with its write, never taken while m_mutex is held.
    std::mutex m_writeMutex;
    std::optional<QString> m_salt;
    std::optional<QString> m_hash;
    const std::unique_ptr<CredentialStore> m_store;
    Log* const m_log;
    UnlockSession m_session;
    bool m_loadFailed = false;
    bool m_keptPlain = false;
};

} // namespace tolvane
