/*
 * Maps each password error to its fixed code text. The switch has no default, so a compiler can
 * warn about an enumerator left out.
 */
#include "protection/password_error.h"

namespace tolvane {

QString code(PasswordError error)
{
    switch (error) {
    case PasswordError::TooShort:
        return QStringLiteral("PASSWORD_TOO_SHORT");
    case PasswordError::CurrentPasswordIncorrect:
        return QStringLiteral("CURRENT_PASSWORD_INCORRECT");
    case PasswordError::CredentialsUnavailable:
        return QStringLiteral("CREDENTIALS_UNAVAILABLE");
    case PasswordError::PasswordIncorrect:
        return QStringLiteral("PASSWORD_INCORRECT");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace tolvane
