// credentials.json as found on disk, read through the credential store with an in-memory secret store.
// An even first byte: the rest is the file. An odd one: the rest is the record sealed inside the file
// under the stored key, so the fuzzer reaches the decoding of the opened payload too.
#include "fuzz_support.h"
#include "platform/keychain_store.h"
#include "protection/credential_store.h"
#include "protection/keychain_credential_store.h"

#include <map>

#include <QFile>

using namespace tolvane;

namespace {

using Items = std::map<std::pair<QString, QString>, QByteArray>;

// The secret store in memory; every handle sees the one table, so the key made once stays.
class MemoryKeychain final : public KeychainStore {
public:
    explicit MemoryKeychain(std::shared_ptr<Items> items)
        : m_items(std::move(items))
    {
    }

    KeychainReply read(const QString& service, const QString& account) override
    {
        const auto found = m_items->find({service, account});
        return found == m_items->end() ? KeychainReply::notFound() : KeychainReply::success(found->second);
    }
    KeychainReply write(const QString& service, const QString& account, const QByteArray& data) override
    {
        (*m_items)[{service, account}] = data;
        return KeychainReply::success();
    }
    KeychainReply remove(const QString& service, const QString& account) override
    {
        m_items->erase({service, account});
        return KeychainReply::success();
    }

private:
    std::shared_ptr<Items> m_items;
};

std::unique_ptr<KeychainCredentialStore> keychain()
{
    static const std::shared_ptr<Items> items = std::make_shared<Items>();
    return std::make_unique<KeychainCredentialStore>(QStringLiteral("fuzz"), QStringLiteral("user"),
                                                     std::make_unique<MemoryKeychain>(items));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    fuzz::check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                "cannot write the credentials file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const QString path = fuzz::scratchFolder() + QStringLiteral("/credentials.json");
    const QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    if (data[0] % 2) {
        const KeychainCredentialStore::Sealed sealed = keychain()->seal(rest);
        fuzz::check(std::holds_alternative<QByteArray>(sealed), "sealing failed");
        writeFile(path, R"({"encrypted": true, "payload": ")" + std::get<QByteArray>(sealed).toBase64() +
                            R"(", "version": 1})");
    } else {
        writeFile(path, rest);
    }

    const CredentialStore store(path, keychain());
    const CredentialStore::LoadResult loaded = store.load();
    fuzz::check(!(loaded.credentials && loaded.failure), "credentials and a failure at once");
    // The file exists, so it is either credentials or a failure, never "no password".
    fuzz::check(loaded.credentials || loaded.failure, "an existing file read as no password");
    if (loaded.failure)
        (void)loaded.failure->description();
    return 0;
}
