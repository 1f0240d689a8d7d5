/*
 * Holds the password's salt and hash in memory, mirrors them in the credential store and drives
 * the unlock window. Hashing works on a copy from currentPair; a change then takes m_writeMutex,
 * writes the file, and only afterwards takes m_mutex to replace the fields. Methods that need both
 * locks must keep this order, or two threads could block each other. Without a store the pair
 * lives in memory alone.
 */
#include "protection/password_manager.h"

#include "base/text.h"
#include "log/log.h"
#include "protection/credential_store.h"
#include "protection/password_hash.h"

namespace tolvane {

PasswordManager::PasswordManager(double ttl, std::unique_ptr<CredentialStore> store, Log* log,
                                 MonotonicSource monotonic, WallClock now)
    : m_store(std::move(store))
    , m_log(log)
    , m_session(ttl, std::move(monotonic), std::move(now))
{
    if (!m_store)
        return;
    CredentialStore::LoadResult loaded = m_store->load();
    if (loaded.failure) {
        if (m_log)
            m_log->error(QStringLiteral("could not read the stored credentials, staying locked"),
                         loaded.failure->description());
        m_loadFailed = true;
    } else if (loaded.credentials) {
        m_salt = loaded.credentials->salt;
        m_hash = loaded.credentials->hash;
        m_keptPlain = !loaded.sealed;
    }
}

PasswordManager::~PasswordManager() = default;

bool PasswordManager::isSet() const
{
    const std::lock_guard guard(m_mutex);
    return m_loadFailed || (m_salt && m_hash);
}

bool PasswordManager::loadFailed() const
{
    const std::lock_guard guard(m_mutex);
    return m_loadFailed;
}

bool PasswordManager::isKeptPlain() const
{
    const std::lock_guard guard(m_mutex);
    return m_keptPlain;
}

// Needs no lock: the store pointer and the path inside the store are const.
QString PasswordManager::credentialsFile() const
{
    return m_store ? m_store->filePath() : QString();
}

bool PasswordManager::retryLoad()
{
    // Holds off setPassword, adopt and clearPassword while the file is read, so that a pair read
    // earlier cannot replace a newer one.
    const std::lock_guard writing(m_writeMutex);
    {
        const std::lock_guard guard(m_mutex);
        if (!m_loadFailed)
            return true;
    }
    if (!m_store)
        return false;
    CredentialStore::LoadResult loaded = m_store->load();
    if (loaded.failure)
        return false;
    const std::lock_guard guard(m_mutex);
    m_loadFailed = false;
    // A load without credentials is a success too: there is no file, and clearing the flag is all
    // that is needed.
    if (loaded.credentials) {
        m_salt = loaded.credentials->salt;
        m_hash = loaded.credentials->hash;
        m_keptPlain = !loaded.sealed;
    }
    return true;
}

std::optional<PasswordManager::Pair> PasswordManager::currentPair() const
{
    const std::lock_guard guard(m_mutex);
    if (m_loadFailed)
        return std::nullopt;
    return Pair{m_salt, m_hash};
}

// Takes m_mutex itself to set m_keptPlain, so the caller must not hold it: std::mutex is not
// recursive.
bool PasswordManager::persist(const QString& salt, const QString& hash)
{
    if (!m_store)
        return true;
    bool sealed = false;
    if (std::optional<CredentialStoreFailure> failure = m_store->save(Credentials{salt, hash}, &sealed)) {
        if (m_log)
            m_log->error(QStringLiteral("could not save the credentials"), failure->description());
        return false;
    }
    const std::lock_guard guard(m_mutex);
    m_keptPlain = !sealed;
    return true;
}

bool PasswordManager::adopt(const QString& salt, const QString& hash)
{
    if (salt.isEmpty() || hash.isEmpty())
        return false;
    const std::lock_guard writing(m_writeMutex);
    // The write comes before the fields change, so a failure leaves the pair in memory as it was.
    if (!persist(salt, hash))
        return false;
    const std::lock_guard guard(m_mutex);
    m_salt = salt;
    m_hash = hash;
    return true;
}

PasswordResult PasswordManager::setPassword(const QString& password, const std::optional<QString>& currentPassword)
{
    const std::optional<Pair> current = currentPair();
    if (!current)
        return PasswordError::CredentialsUnavailable;
    const auto& [salt, hash] = *current;
    const QString typed = PasswordHash::typedText(password);
    // Counted after trimming: " abc " leaves 3 characters and is refused, as the minimum is 4.
    // Testing this first spares a derivation for a text that is too short.
    if (graphemeCount(typed) < PasswordConstants::minLength)
        return PasswordError::TooShort;
    // The current password matters only when one is set; leaving it out then counts as a wrong
    // one.
    if (salt && hash &&
        (!currentPassword || !PasswordHash::verify(PasswordHash::typedText(*currentPassword), *salt, *hash)))
        return PasswordError::CurrentPasswordIncorrect;

    const QString newSalt = PasswordHash::generateSalt();
    const std::optional<QString> newHash = PasswordHash::hash(typed, newSalt);
    if (!newHash)
        return PasswordError::CredentialsUnavailable;

    const std::lock_guard writing(m_writeMutex);
    // The current password was checked against this pair; another thread may have replaced it since.
    const std::optional<Pair> now = currentPair();
    if (!now)
        return PasswordError::CredentialsUnavailable;
    // Two threads may both pass the check against the old pair. Once the first has stored its new
    // password, the second finds a different pair here and gives up, so it does not overwrite a
    // password it was never checked against. Two threads setting a first password end the same
    // way.
    if (*now != *current)
        return PasswordError::CurrentPasswordIncorrect;
    if (!persist(newSalt, *newHash))
        return PasswordError::CredentialsUnavailable;
    const std::lock_guard guard(m_mutex);
    m_salt = newSalt;
    m_hash = *newHash;
    // Done under the same lock as the new pair, so no reader sees one without the other.
    m_session.unlock();
    return std::nullopt;
}

// The answer belongs to the pair copied at the start; a change made during the derivation does not
// affect it.
PasswordResult PasswordManager::checkPassword(const QString& password) const
{
    const std::optional<Pair> current = currentPair();
    if (!current)
        return PasswordError::CredentialsUnavailable;
    const auto& [salt, hash] = *current;
    if (!salt || !hash)
        return std::nullopt;
    if (PasswordHash::verify(PasswordHash::typedText(password), *salt, *hash))
        return std::nullopt;
    return PasswordError::PasswordIncorrect;
}

PasswordResult PasswordManager::verify(const QString& password)
{
    PasswordResult result = checkPassword(password);
    if (!result) {
        // Locked only now, because checkPassword takes m_mutex itself.
        const std::lock_guard guard(m_mutex);
        m_session.unlock();
    }
    return result;
}

bool PasswordManager::clearPassword()
{
    const std::lock_guard writing(m_writeMutex);
    // The file goes first: if the fields were cleared and the file stayed, the next start would
    // load the password again.
    if (m_store) {
        if (std::optional<CredentialStoreFailure> failure = m_store->clear()) {
            if (m_log)
                m_log->error(QStringLiteral("could not remove the credentials"), failure->description());
            return false;
        }
    }
    const std::lock_guard guard(m_mutex);
    m_salt.reset();
    m_hash.reset();
    // Ends the state left by a failed load too, so setPassword works again.
    m_loadFailed = false;
    m_keptPlain = false;
    m_session.lock();
    return true;
}

bool PasswordManager::isUnlocked() const
{
    const std::lock_guard guard(m_mutex);
    // A failed load leaves the pair empty as well. Without the flag in this test, unreadable
    // credentials would count as no password.
    if (!m_loadFailed && !(m_salt && m_hash))
        return true;
    return m_session.isUnlocked();
}

// Looks at the window alone, so it can be false while isUnlocked is true because no password is
// set.
bool PasswordManager::isSessionUnlocked() const
{
    const std::lock_guard guard(m_mutex);
    return m_session.isUnlocked();
}

std::optional<QDateTime> PasswordManager::unlockExpiresAt() const
{
    const std::lock_guard guard(m_mutex);
    return m_session.expiresAtDate();
}

void PasswordManager::unlockSession()
{
    const std::lock_guard guard(m_mutex);
    m_session.unlock();
}

void PasswordManager::lock()
{
    const std::lock_guard guard(m_mutex);
    m_session.lock();
}

} // namespace tolvane
