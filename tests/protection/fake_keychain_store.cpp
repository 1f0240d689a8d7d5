/*
 * Keeps secrets in a shared table under the pair of service and account. The three operations take
 * the same path: lock the table, count the call, fail if told to, and only then touch the values.
 */
#include "fake_keychain_store.h"

namespace tolvane::test {
namespace {

constexpr int lockedCode = 4;

} // namespace

FakeKeychainStore::FakeKeychainStore()
    : FakeKeychainStore(std::make_shared<Items>())
{
}

FakeKeychainStore::FakeKeychainStore(std::shared_ptr<Items> items)
    : m_items(std::move(items))
{
}

KeychainReply FakeKeychainStore::read(const QString& service, const QString& account)
{
    const std::lock_guard guard(m_items->lock);
    // Counted before the failure check, so refused calls show in the number too.
    ++m_items->calls;
    if (m_items->failing)
        return KeychainReply::failed(lockedCode, QStringLiteral("locked"));
    const auto it = m_items->values.find({service, account});
    // An absent item gets a reply of its own, distinct from the failure of a locked store.
    if (it == m_items->values.end())
        return KeychainReply::notFound();
    return KeychainReply::success(it->second);
}

KeychainReply FakeKeychainStore::write(const QString& service, const QString& account, const QByteArray& data)
{
    const std::lock_guard guard(m_items->lock);
    ++m_items->calls;
    if (m_items->failing)
        return KeychainReply::failed(lockedCode, QStringLiteral("locked"));
    m_items->values[{service, account}] = data;
    return KeychainReply::success();
}

KeychainReply FakeKeychainStore::remove(const QString& service, const QString& account)
{
    const std::lock_guard guard(m_items->lock);
    ++m_items->calls;
    if (m_items->failing)
        return KeychainReply::failed(lockedCode, QStringLiteral("locked"));
    // Erasing an absent item does nothing and still reports success.
    m_items->values.erase({service, account});
    return KeychainReply::success();
}

} // namespace tolvane::test
