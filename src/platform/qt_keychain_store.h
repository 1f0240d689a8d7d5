#pragma once

#include "platform/keychain_store.h"

#include <chrono>

namespace tolvane {

// The Secret Service (GNOME Keyring, KWallet) through QtKeychain. QtKeychain's jobs are asynchronous
// and not made for several threads, so every job runs on one keychain thread of the process, and the
// caller waits for its answer up to the time limit. A process without a QCoreApplication gets failures.
class QtKeychainStore final : public KeychainStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{5000};
    // Error number of a call that got no answer within the time limit.
    static constexpr int timedOutCode = 1000;
    // Error number when the process has no application object to run the keychain thread with.
    static constexpr int noApplicationCode = 1001;

    explicit QtKeychainStore(std::chrono::milliseconds timeLimit = defaultTimeLimit);

    KeychainReply read(const QString& service, const QString& account) override;
    KeychainReply write(const QString& service, const QString& account, const QByteArray& data) override;
    KeychainReply remove(const QString& service, const QString& account) override;

private:
    std::chrono::milliseconds m_timeLimit;
};

} // namespace tolvane
