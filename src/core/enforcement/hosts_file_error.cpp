/*
 * Builds the errors that failed privileged operations return and renders them as log text. Each
 * factory takes just the details its kind uses, and the text meant for the user stays out of the
 * rendering.
 */
#include "enforcement/hosts_file_error.h"

namespace tolvane {

HostsFileError HostsFileError::writeFailed(QString message, std::optional<QString> userMessage)
{
    return {Kind::WriteFailed, std::move(message), 0, {}, std::move(userMessage)};
}

HostsFileError HostsFileError::commandFailed(qint32 status, QString output, std::optional<QString> userMessage)
{
    return {Kind::CommandFailed, {}, status, std::move(output), std::move(userMessage)};
}

HostsFileError HostsFileError::authorizationDenied(std::optional<QString> userMessage)
{
    return {Kind::AuthorizationDenied, {}, 0, {}, std::move(userMessage)};
}

QString HostsFileError::description() const
{
    switch (kind) {
    case Kind::WriteFailed:
        return QStringLiteral("write failed: ") + message;
    case Kind::CommandFailed:
        // The status is filled in first and is only a number, so output that itself holds "%1" is
        // kept as printed.
        return QStringLiteral("command failed with status %1: %2").arg(status).arg(output.trimmed());
    case Kind::AuthorizationDenied:
        return QStringLiteral("authorization denied");
    }
    return {};
}

} // namespace tolvane
