/*
 * Seals and opens byte arrays with AES-GCM through OpenSSL's EVP interface. seal() draws a random
 * nonce and puts it in front of the ciphertext, with the tag behind; open() cuts the same three
 * parts out again and returns the plaintext only after the tag has matched. The key's length
 * selects the AES variant on both sides, and any failing step ends in one error value without
 * partial output.
 */
#include "protection/aes_gcm.h"

#include "protection/secure_random.h"

#include <memory>

#include <openssl/evp.h>

namespace tolvane::AesGcm {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The null result for other key lengths must be tested before use: OpenSSL takes a null cipher to
// mean that the one already set is kept.
const EVP_CIPHER* cipherFor(const QByteArray& key)
{
    switch (key.size()) {
    case 16:
        return EVP_aes_128_gcm();
    case 24:
        return EVP_aes_192_gcm();
    case 32:
        return EVP_aes_256_gcm();
    default:
        return nullptr;
    }
}

// The const overload reads without copying the shared data. The one below calls data(), which
// detaches first, so writing cannot change another QByteArray that shares the buffer.
const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

std::variant<QByteArray, AesGcmError> sealWithNonce(const QByteArray& plaintext, const QByteArray& key,
                                                    const QByteArray& nonce)
{
    const EVP_CIPHER* cipher = cipherFor(key);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!cipher || !context || nonce.size() != nonceLength)
        return AesGcmError::SealFailed;
    // Starting from a copy of the nonce puts it in front, and resize() keeps it there. 100 bytes
    // of plaintext need 12 + 100 + 16 = 128.
    QByteArray sealed = nonce;
    sealed.resize(nonceLength + plaintext.size() + tagLength);
    unsigned char* out = bytes(sealed) + nonceLength;
    int written = 0;
    int finalWritten = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce loaded. The tag exists only after the final step. GCM ciphertext is as long as the
    // plaintext, so the tag starts at `out` plus that length.
    if (EVP_EncryptInit_ex(context.get(), cipher, nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceLength, nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(context.get(), out, &written, bytes(plaintext), int(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagLength, out + plaintext.size()) != 1)
        return AesGcmError::SealFailed;
    return sealed;
}

} // namespace

std::variant<QByteArray, AesGcmError> seal(const QByteArray& plaintext, const QByteArray& key)
{
    // Using a nonce twice under one key breaks GCM, so without random bytes nothing is sealed.
    const std::optional<QByteArray> nonce = SecureRandom::bytes(nonceLength);
    if (!nonce)
        return AesGcmError::SealFailed;
    return sealWithNonce(plaintext, key, *nonce);
}

std::variant<QByteArray, AesGcmError> open(const QByteArray& sealed, const QByteArray& key)
{
    const EVP_CIPHER* cipher = cipherFor(key);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Exactly 28 bytes are allowed and stand for an empty plaintext. The test also keeps the
    // middle length below from going negative.
    if (!cipher || !context || sealed.size() < nonceLength + tagLength)
        return AesGcmError::OpenFailed;
    const QByteArray nonce = sealed.left(nonceLength);
    const QByteArray ciphertext = sealed.mid(nonceLength, sealed.size() - nonceLength - tagLength);
    // Not const, because EVP_CIPHER_CTX_ctrl() takes a pointer to mutable data.
    QByteArray tag = sealed.right(tagLength);
    QByteArray plaintext(ciphertext.size(), '\0');
    int written = 0;
    int finalWritten = 0;
    // The expected tag has to be set before the final step, which compares it. Until then the
    // decrypted bytes are unverified, so `plaintext` is returned only when the whole chain
    // succeeds.
    if (EVP_DecryptInit_ex(context.get(), cipher, nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceLength, nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(context.get(), bytes(plaintext), &written, bytes(ciphertext), int(ciphertext.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagLength, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), bytes(plaintext) + written, &finalWritten) != 1)
        return AesGcmError::OpenFailed;
    return plaintext;
}

} // namespace tolvane::AesGcm
