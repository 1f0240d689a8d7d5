#pragma once

#include <optional>

#include <QString>

namespace tolvane {

enum class PasswordError { TooShort, CurrentPasswordIncorrect, CredentialsUnavailable, PasswordIncorrect };

// The error's only text, an upper-case code ("PASSWORD_TOO_SHORT"); the store picks what the user reads.
QString code(PasswordError error);

// No value is success.
using PasswordResult = std::optional<PasswordError>;

} // namespace tolvane
