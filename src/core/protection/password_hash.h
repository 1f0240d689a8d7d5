#pragma once

#include <optional>

#include <QString>

namespace tolvane::PasswordHash {

// 32 random bytes as 64 lower-case hexadecimal characters; never fails.
QString generateSalt();

// PBKDF2-HMAC-SHA512 (RFC 8018) of the password's UTF-8 bytes exactly as given, under the UTF-8 bytes of
// the salt text itself, as 128 lower-case hexadecimal characters. No value when the derivation fails.
std::optional<QString> hash(const QString& password, const QString& salt);

// Case-sensitive; texts of different lengths differ at once, equal lengths are compared in full.
bool constantTimeEquals(const QString& a, const QString& b);

bool verify(const QString& password, const QString& salt, const QString& expectedHash);

// The one rule that turns a typed password into the text that is hashed, applied both when a password
// is set and when one is checked: white space (tabs and spaces) is trimmed at both ends, line breaks stay.
QString typedText(const QString& typed);

} // namespace tolvane::PasswordHash
