#pragma once

#include <optional>

#include <QByteArray>

namespace tolvane::SecureRandom {

// Bytes from the cryptographic random generator; no value when it fails.
std::optional<QByteArray> bytes(int count);

} // namespace tolvane::SecureRandom
