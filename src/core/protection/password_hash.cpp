/*
 * Makes salts, derives password hashes with OpenSSL and checks a password by deriving again under
 * the stored salt and comparing the hexadecimal texts. hash does not trim, so callers must pass
 * the password through typedText both when setting and when checking, or the same input could give
 * different hashes.
 */
#include "protection/password_hash.h"

#include "base/text.h"
#include "protection/password_constants.h"
#include "protection/secure_random.h"

#include <openssl/evp.h>

#include <QByteArray>
#include <QRandomGenerator>

namespace tolvane::PasswordHash {

QString generateSalt()
{
    std::optional<QByteArray> random = SecureRandom::bytes(PasswordConstants::saltBytes);
    // When RAND_bytes fails, each byte is drawn from the system's generator instead, as a value
    // from 0 to 255.
    if (!random) {
        random = QByteArray(PasswordConstants::saltBytes, '\0');
        for (char& byte : *random)
            byte = char(QRandomGenerator::system()->bounded(256));
    }
    return QString::fromLatin1(random->toHex());
}

std::optional<QString> hash(const QString& password, const QString& salt)
{
    const QByteArray passwordBytes = password.toUtf8();
    // The salt's text is not decoded: a generated salt goes in as 64 ASCII bytes, not as the 32
    // bytes it spells. Decoding it would make stored hashes stop matching.
    const QByteArray saltBytes = salt.toUtf8();
    QByteArray derived(PasswordConstants::keyLength, '\0');
    const int status = PKCS5_PBKDF2_HMAC(passwordBytes.constData(), int(passwordBytes.size()),
                                         reinterpret_cast<const unsigned char*>(saltBytes.constData()),
                                         int(saltBytes.size()), int(PasswordConstants::iterations), EVP_sha512(),
                                         int(derived.size()), reinterpret_cast<unsigned char*>(derived.data()));
    if (status != 1)
        return std::nullopt;
    return QString::fromLatin1(derived.toHex());
}

bool constantTimeEquals(const QString& a, const QString& b)
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    if (left.size() != right.size())
        return false;
    // Differing bits are gathered with OR and judged after the loop, so an early difference does
    // not shorten the run.
    unsigned char accumulator = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        accumulator |= static_cast<unsigned char>(left[i] ^ right[i]);
    return accumulator == 0;
}

bool verify(const QString& password, const QString& salt, const QString& expectedHash)
{
    const std::optional<QString> computed = hash(password, salt);
    return computed && constantTimeEquals(*computed, expectedHash);
}

QString typedText(const QString& typed)
{
    return trimWhitespace(typed);
}

} // namespace tolvane::PasswordHash
