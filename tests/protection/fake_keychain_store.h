#pragma once

#include "platform/keychain_store.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace tolvane::test {

// The secret store in memory. The items live in a shared table, so a test keeps a handle on them after
// handing the store to its owner; failing makes every call fail as a locked keyring does.
class FakeKeychainStore final : public KeychainStore {
public:
    struct Items {
        std::mutex lock;
        std::map<std::pair<QString, QString>, QByteArray> values;
        bool failing = false;
        int calls = 0;
    };

    FakeKeychainStore();
    explicit FakeKeychainStore(std::shared_ptr<Items> items);

    KeychainReply read(const QString& service, const QString& account) override;
    KeychainReply write(const QString& service, const QString& account, const QByteArray& data) override;
    KeychainReply remove(const QString& service, const QString& account) override;

    const std::shared_ptr<Items>& items() const { return m_items; }

private:
    std::shared_ptr<Items> m_items;
};

} // namespace tolvane::test
