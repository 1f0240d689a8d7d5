#pragma once

#include <cstdint>

namespace tolvane::PasswordConstants {

inline constexpr std::uint32_t iterations = 210000;
// Bytes of the derived key.
inline constexpr int keyLength = 64;
inline constexpr int saltBytes = 32;
// Counted in user-perceived characters.
inline constexpr int minLength = 4;
// Seconds the unlock window stays open after a successful check.
inline constexpr double defaultUnlockTTL = 300.0;
inline constexpr int credentialsVersion = 1;

} // namespace tolvane::PasswordConstants
