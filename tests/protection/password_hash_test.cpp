/*
 * Checks the password hash against a fixed answer and against a second derivation through another
 * OpenSSL interface, then the comparison, verification and trimming rules built around it.
 * Password and salt both go into the hash as the UTF-8 bytes of their text, which several tests
 * pin down, since a change there would make stored hashes useless.
 */
#include "protection/password_hash.h"

#include "protection/password_constants.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <QRegularExpression>

namespace tolvane {
namespace {

// PBKDF2-HMAC-SHA512 through OpenSSL's provider interface, a different path from the one under test.
QString independentPbkdf2(const QByteArray& password, const QByteArray& salt, unsigned iterations)
{
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "PBKDF2", nullptr);
    EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
    // A writable array, because the parameter constructor takes a char pointer. The length 0
    // passed with it below makes OpenSSL measure the string itself.
    char digest[] = "SHA512";
    // The entries only point at password, salt, iterations and digest, so these must stay alive
    // until the derivation has run. The end entry closes the list.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(password.constData()),
                                          size_t(password.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.constData()),
                                          size_t(salt.size())),
        OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &iterations),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    // 64 bytes is the full output of SHA-512 and becomes 128 hex digits.
    QByteArray out(64, '\0');
    const int status =
        EVP_KDF_derive(context, reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), params);
    EVP_KDF_CTX_free(context);
    EVP_KDF_free(kdf);
    // A failed derivation gives an empty text, which cannot equal a real hash of 128 digits.
    return status == 1 ? QString::fromLatin1(out.toHex()) : QString();
}

// Used as text: its 64 characters are hashed, not the 32 bytes they would decode to.
const QString fixedSalt = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

TEST(PasswordHash, SaltsAreFreshLowerCaseHex)
{
    const QString first = PasswordHash::generateSalt();
    const QString second = PasswordHash::generateSalt();
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(form.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);
}

TEST(PasswordHash, MatchesKnownAnswerAtTheFullIterationCount)
{
    // Computed outside this code base (Python's hashlib.pbkdf2_hmac) for the salt text's own 64 bytes.
    EXPECT_EQ(PasswordHash::hash(QStringLiteral("correct horse"), fixedSalt),
              QStringLiteral("67a935f07d17787389834964e15dd9ffa5d0bd10d749afa23e2c8fc4b4929140"
                             "b6c7707bdbbebcd1ac37b72ca88913cb2b9f5476e9da238d23c96bba53119e65"));
}

TEST(PasswordHash, AgreesWithAnIndependentDerivationForUnicodeText)
{
    // Characters of one to four UTF-8 bytes, in the salt as well as the password, so a detour
    // through Latin-1 or UTF-16 would change the result.
    const QString password = QStringLiteral("专注 🍅 café");
    const QString salt = QStringLiteral("盐-salt");
    EXPECT_EQ(PasswordHash::hash(password, salt),
              independentPbkdf2(password.toUtf8(), salt.toUtf8(), PasswordConstants::iterations));
}

TEST(PasswordHash, DependsOnEveryByteOfPasswordAndSaltText)
{
    const QString base = *PasswordHash::hash(QStringLiteral("focus"), fixedSalt);
    EXPECT_EQ(base.size(), 128);
    EXPECT_EQ(PasswordHash::hash(QStringLiteral("focus"), fixedSalt), base);
    EXPECT_NE(PasswordHash::hash(QStringLiteral("focus"), PasswordHash::generateSalt()), base);
    // Upper case would decode to the same 32 bytes. A different hash shows that the salt's
    // characters count.
    EXPECT_NE(PasswordHash::hash(QStringLiteral("focus"), fixedSalt.toUpper()), base);
    // hash() does not trim; the trailing blank is part of the password here. Trimming is the work
    // of typedText().
    EXPECT_NE(PasswordHash::hash(QStringLiteral("focus "), fixedSalt), base);
    // One code point against a base letter with a combining mark: no normalisation happens.
    EXPECT_NE(PasswordHash::hash(QStringLiteral("caf\u00e9"), fixedSalt),
              PasswordHash::hash(QStringLiteral("cafe\u0301"), fixedSalt));
}

TEST(PasswordHash, ConstantTimeEquals)
{
    struct Case {
        QString a;
        QString b;
        bool equal;
    };
    // Covers a shorter text, a difference in case, one in the last character only, two empty
    // texts, and two spellings of é that look the same but differ in their code points.
    const std::vector<Case> cases = {
        {QStringLiteral("abc123"), QStringLiteral("abc123"), true},
        {QStringLiteral("abc123"), QStringLiteral("abc12"), false},
        {QStringLiteral("abc123"), QStringLiteral("ABC123"), false},
        {QStringLiteral("abc123"), QStringLiteral("abc124"), false},
        {QString(), QString(), true},
        {QStringLiteral("é"), QStringLiteral("e\u0301"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordHash::constantTimeEquals(c.a, c.b), c.equal)
            << c.a.toStdString() << " / " << c.b.toStdString();
}

TEST(PasswordHash, VerifyAcceptsOnlyTheRightPassword)
{
    const QString hash = *PasswordHash::hash(QStringLiteral("focus"), fixedSalt);
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("focus"), fixedSalt, hash));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("Focus"), fixedSalt, hash));
    // The stored hash is compared as text, so upper-case digits do not match although they name
    // the same bytes.
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("focus"), fixedSalt, hash.toUpper()));
    // An empty salt and hash match no password, so a missing pair cannot be taken for one that
    // accepts.
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("focus"), QString(), QString()));
}

TEST(PasswordHash, TypedTextTrimsBlanksButNotLineBreaks)
{
    // Tab, space and the ideographic space U+3000 are cut from both ends; the blank between the
    // words stays.
    EXPECT_EQ(PasswordHash::typedText(QStringLiteral(" \tfocus now\u3000 ")), QStringLiteral("focus now"));
    EXPECT_EQ(PasswordHash::typedText(QStringLiteral("focus\n")), QStringLiteral("focus\n"));
}

} // namespace
} // namespace tolvane
