#include "platform/app_paths.h"

#include "platform/private_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>

namespace tolvane::AppPaths {
namespace {

QString environment(const char* name)
{
    return qEnvironmentVariable(name);
}

QString homeFolder()
{
    const QString home = environment("HOME");
    if (!home.isEmpty())
        return home;
    // A system service may run without HOME; ask the account database for the effective user.
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return QString::fromLocal8Bit(found->pw_dir);
    return QDir::rootPath();
}

QString dataHome()
{
    // Relative values are invalid by the XDG rules and are ignored.
    const QString configured = environment("XDG_DATA_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return appendPathComponent(homeFolder(), QStringLiteral(".local/share"));
}

QString inSupportDirectory(const char* name)
{
    return appendPathComponent(supportDirectory(), QString::fromLatin1(name));
}

} // namespace

QString bundleIdentifier()
{
    return QStringLiteral("org.tolvane.app");
}

QString appName()
{
    return QStringLiteral("Tolvane");
}

QString supportDirectory()
{
    return appendPathComponent(dataHome(), appName());
}

QString stateFile()
{
    return inSupportDirectory("state.json");
}

QString credentialsFile()
{
    return inSupportDirectory("credentials.json");
}

QString statsFile()
{
    return inSupportDirectory("stats.json");
}

QString scheduleOccurrencesFile()
{
    return inSupportDirectory("schedule-occurrences.json");
}

QString logFile()
{
    return inSupportDirectory("tolvane.log");
}

QString instanceLockFile()
{
    return inSupportDirectory("tolvane.lock");
}

QString socketPath()
{
    // A relative folder would name another socket from every working directory: the native host a
    // browser starts would miss the application's.
    const auto usable = [](const QString& folder) { return !folder.isEmpty() && QDir::isAbsolutePath(folder); };
    QString folder = environment("TMPDIR");
    if (!usable(folder))
        folder = environment("XDG_RUNTIME_DIR");
    if (!usable(folder))
        folder = QDir::tempPath(); // itself read from TMPDIR
    if (!usable(folder))
        folder = QStringLiteral("/tmp");
    return appendPathComponent(folder, QStringLiteral("tolvane-blocker.sock"));
}

QString appendPathComponent(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    QString trimmed = folder;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed == QStringLiteral("/"))
        return trimmed + name;
    return trimmed + u'/' + name;
}

void ensureSupportDirectory()
{
    ensurePrivateDirectory(supportDirectory());
}

} // namespace tolvane::AppPaths
