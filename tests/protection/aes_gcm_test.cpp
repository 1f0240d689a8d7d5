/*
 * Pins down the sealed layout, a 12-byte nonce, the ciphertext and a 16-byte tag in one array, and
 * what sealing and opening report on bad input. Both calls return either bytes or an AesGcmError;
 * results go through opened() where bytes are expected, and the error is read directly where a
 * refusal is.
 */
#include "protection/aes_gcm.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Turns an error into a fixed marker of 8 bytes, so a failed seal() handed on to open() is too
// short to open and the comparison still fails.
QByteArray opened(const std::variant<QByteArray, AesGcmError>& result)
{
    const auto* bytes = std::get_if<QByteArray>(&result);
    return bytes ? *bytes : QByteArray("<failed>");
}

TEST(AesGcm, OpensKnownAnswerVectors)
{
    // Test cases 14 (zero key, zero nonce, 16 zero bytes) and 15 of McGrew and Viega's GCM paper.
    EXPECT_EQ(opened(AesGcm::open(hex("000000000000000000000000"
                                      "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"),
                                  QByteArray(32, '\0'))),
              QByteArray(16, '\0'));
    const QByteArray key = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    const QByteArray sealed = hex("cafebabefacedbaddecaf888"
                                  "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                                  "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad"
                                  "b094dac5d93471bdec1a502270e3cc6c");
    EXPECT_EQ(opened(AesGcm::open(sealed, key)),
              hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                  "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255"));
}

TEST(AesGcm, SealsWithAFreshNonceEachTime)
{
    const QByteArray key(32, '\x42');
    const QByteArray data("{\"salt\":\"a\",\"hash\":\"b\"}");
    const QByteArray first = opened(AesGcm::seal(data, key));
    const QByteArray second = opened(AesGcm::seal(data, key));
    EXPECT_NE(first, second);
    // 28 is nonce plus tag; GCM adds no padding to the data.
    EXPECT_EQ(first.size(), data.size() + 28);
    EXPECT_EQ(opened(AesGcm::open(first, key)), data);
    EXPECT_EQ(opened(AesGcm::open(second, key)), data);
    // Empty data still seals to 28 bytes and opens to an empty array, not to an error.
    EXPECT_EQ(opened(AesGcm::open(opened(AesGcm::seal({}, key)), key)), QByteArray());
}

TEST(AesGcm, RefusesEveryAlteredByteAWrongKeyAndShortData)
{
    const QByteArray key(32, '\x07');
    const QByteArray sealed = opened(AesGcm::seal("secret", key));
    // The six bytes of text give 34 sealed bytes: 0 to 11 are the nonce, 12 to 17 the ciphertext,
    // 18 to 33 the tag. One flipped bit in any of them must make opening fail.
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        QByteArray altered = sealed;
        altered[i] = char(altered[i] ^ 0x01);
        EXPECT_TRUE(std::holds_alternative<AesGcmError>(AesGcm::open(altered, key))) << i;
    }
    EXPECT_EQ(std::get<AesGcmError>(AesGcm::open(sealed, QByteArray(32, '\x08'))), AesGcmError::OpenFailed);
    // One byte less than nonce and tag need together.
    EXPECT_EQ(std::get<AesGcmError>(AesGcm::open(QByteArray(27, '\0'), key)), AesGcmError::OpenFailed);
}

TEST(AesGcm, NeedsAKeyOfAnAesLength)
{
    // std::get throws when seal() returned bytes, so an accepted length fails the test as well.
    for (const int length : {0, 15, 31, 33, 64})
        EXPECT_EQ(std::get<AesGcmError>(AesGcm::seal("x", QByteArray(length, 'k'))), AesGcmError::SealFailed) << length;
    for (const int length : {16, 24, 32}) {
        const QByteArray key(length, 'k');
        EXPECT_EQ(opened(AesGcm::open(opened(AesGcm::seal("x", key)), key)), QByteArray("x")) << length;
    }
    EXPECT_EQ(std::get<AesGcmError>(AesGcm::open(QByteArray(40, '\0'), QByteArray(20, 'k'))), AesGcmError::OpenFailed);
}

} // namespace
} // namespace tolvane
