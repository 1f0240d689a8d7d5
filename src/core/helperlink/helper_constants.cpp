/*
 * Builds the names and paths shared by the application and the daemon. The socket's default path,
 * the installed binary and the unit all derive from label(), so a change there moves them
 * together, while the bundled executable keeps a fixed name.
 */
#include "helperlink/helper_constants.h"

#include "platform/app_paths.h"

namespace tolvane::HelperConstants {

QString label()
{
    return AppPaths::bundleIdentifier() + QStringLiteral(".helper");
}

QString unitName()
{
    return label() + QStringLiteral(".service");
}

QString socketPath()
{
    // Read on every call and used as it stands; binaryPath() and unitPath() have no such override.
    const QString configured = qEnvironmentVariable("TOLVANE_HELPER_SOCKET");
    if (!configured.isEmpty())
        return configured;
    return QStringLiteral("/run/") + label() + QStringLiteral(".sock");
}

QString binaryPath()
{
    return QStringLiteral("/usr/local/libexec/") + label();
}

QString unitPath()
{
    return QStringLiteral("/etc/systemd/system/") + unitName();
}

QString bundledBinaryName()
{
    return QStringLiteral("tolvane-helper");
}

QString bundledBinaryRelativePath()
{
    return QStringLiteral("libexec/tolvane/") + bundledBinaryName();
}

QString bundledUnitRelativePath()
{
    return QStringLiteral("share/tolvane/") + unitName();
}

QString version()
{
    return QStringLiteral("1");
}

} // namespace tolvane::HelperConstants
