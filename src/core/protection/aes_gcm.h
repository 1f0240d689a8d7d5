#pragma once

#include <variant>

#include <QByteArray>

namespace tolvane {

enum class AesGcmError { SealFailed, OpenFailed };

// AES-GCM in its combined form: the 12-byte nonce, the ciphertext, the 16-byte tag; no additional data.
namespace AesGcm {

inline constexpr int nonceLength = 12;
inline constexpr int tagLength = 16;

// A fresh random nonce for every call. The key must be 16, 24 or 32 bytes long.
std::variant<QByteArray, AesGcmError> seal(const QByteArray& plaintext, const QByteArray& key);
// Fails for data too short to hold a nonce and a tag, a wrong key or any altered byte.
std::variant<QByteArray, AesGcmError> open(const QByteArray& sealed, const QByteArray& key);

} // namespace AesGcm
} // namespace tolvane
