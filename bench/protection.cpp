/*
 * Times what protecting the password costs: one key derivation, sealing and opening a record in
 * memory, and saving and loading a whole credentials file. The last two go through a
 * KeychainCredentialStore over an in-memory keychain, so no system keychain is touched. Fixed
 * sample credentials serve both, and inputs are prepared outside the timed loops.
 */
#include "platform/keychain_store.h"
#include "protection/credential_store.h"
#include "protection/keychain_credential_store.h"
#include "protection/password_hash.h"

#include <benchmark/benchmark.h>

#include <map>

#include <QTemporaryDir>

namespace {

using namespace tolvane;

// The key in memory, so only the envelope's own work is measured.
class MemoryKeychain final : public KeychainStore {
public:
    KeychainReply read(const QString&, const QString&) override
    {
        // An empty array stands for "no key yet". The two names are ignored, so one instance holds
        // a single entry whatever it is asked for.
        return m_key.isEmpty() ? KeychainReply::notFound() : KeychainReply::success(m_key);
    }
    KeychainReply write(const QString&, const QString&, const QByteArray& data) override
    {
        m_key = data;
        return KeychainReply::success();
    }
    KeychainReply remove(const QString&, const QString&) override
    {
        m_key.clear();
        return KeychainReply::success();
    }

private:
    QByteArray m_key;
};

// Each call starts with an empty keychain of its own, so stores made here share no key.
std::unique_ptr<KeychainCredentialStore> memoryKeychain()
{
    return std::make_unique<KeychainCredentialStore>(QStringLiteral("org.tolvane.app.credentials"),
                                                     QStringLiteral("bench"), std::make_unique<MemoryKeychain>());
}

// Sample text of 64 and 128 characters, not the result of a derivation.
const Credentials credentials{QStringLiteral("ab").repeated(32), QStringLiteral("cd").repeated(64)};

// One derivation at the full iteration count: the cost of every password check.
void BM_Pbkdf2Derivation(benchmark::State& state)
{
    const QString salt = PasswordHash::generateSalt();
    for (auto _ : state)
        benchmark::DoNotOptimize(PasswordHash::hash(QStringLiteral("correct horse battery"), salt));
}
BENCHMARK(BM_Pbkdf2Derivation)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Sealing the compact credentials record under the key and opening it again.
void BM_CredentialsSealAndOpen(benchmark::State& state)
{
    const auto keychain = memoryKeychain();
    const QByteArray record =
        "{\"hash\":\"" + credentials.hash.toLatin1() + "\",\"salt\":\"" + credentials.salt.toLatin1() + "\"}";
    for (auto _ : state) {
        // seal returns a variant; if it holds something other than the bytes, std::get throws
        // instead of letting a failure be timed.
        const auto sealed = keychain->seal(record);
        benchmark::DoNotOptimize(keychain->open(std::get<QByteArray>(sealed)));
    }
}
BENCHMARK(BM_CredentialsSealAndOpen)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole credentials file: seal, write (synced) and read back, open.
void BM_CredentialsFileSaveAndLoad(benchmark::State& state)
{
    QTemporaryDir folder;
    CredentialStore store(folder.filePath(QStringLiteral("credentials.json")), memoryKeychain());
    for (auto _ : state) {
        // save gives a set value on failure, and || then skips the load.
        if (store.save(credentials) || store.load().credentials != credentials)
            state.SkipWithError("the envelope did not round-trip");
    }
}
BENCHMARK(BM_CredentialsFileSaveAndLoad)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
