/*
 * Builds the native-messaging manifest for a browser kind, writes it to or removes it from that
 * kind's folders under one home folder, and reads it back to judge whether the host it names can
 * run. The host path is settled once in the constructor, and manifest() puts that path and the
 * allow-list for the kind into the JSON that install() writes. Installing and removing go through
 * every folder of the kind, whereas status() looks only at the single path manifestPath() gives.
 * Failures come back as values and go to the log when there is one.
 */
#include "extension/extension_installer.h"

#include "base/atomic_file.h"
#include "base/json_writer.h"
#include "extension/native_messaging.h"
#include "log/log.h"
#include "platform/app_paths.h"
#include "platform/executable_location.h"
#include "platform/private_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace tolvane {
namespace {

const char nativeHostName[] = "tolvane-native-host";

// The folder of the running executable: <prefix>/bin when installed, the build tree otherwise.
QString executableFolder()
{
    const QString executable = ExecutableLocation::runningExecutable();
    return executable.isEmpty() ? QString() : QFileInfo(executable).absolutePath();
}

// Resolves a path against the parent of the executable's folder, by text alone: with the program
// in /opt/t/bin, "share/tolvane" becomes /opt/t/bin/../share/tolvane and is cleaned to
// /opt/t/share/tolvane. When the executable is not known, the prefix is /usr/local.
QString installedPath(const QString& relative)
{
    const QString folder = executableFolder();
    const QString prefix = folder.isEmpty() ? QStringLiteral("/usr/local") : folder + QStringLiteral("/..");
    return QDir::cleanPath(prefix + u'/' + relative);
}

} // namespace

QString ExtensionInstaller::Companion::chromeId()
{
    return QStringLiteral("kofodlbdhhjfcoejmkeaijafegiflinh");
}

QString ExtensionInstaller::Companion::firefoxId()
{
    return QStringLiteral("focus@tolvane.org");
}

QString ExtensionInstaller::Companion::chromeOrigin()
{
    // Chrome expects an allowed origin to end in a slash, so the slash has to stay part of the
    // string.
    return QStringLiteral("chrome-extension://") + chromeId() + u'/';
}

QString ExtensionInstaller::Companion::resourceDirectory()
{
    return QStringLiteral("BrowserExtension");
}

QString ExtensionInstaller::Companion::identifier(BrowserKind kind)
{
    return kind == BrowserKind::Chrome ? chromeId() : firefoxId();
}

std::optional<QString> ExtensionInstaller::Companion::directory(BrowserKind kind, const QString& resourcesRoot)
{
    const QString path = QDir::cleanPath(resourcesRoot + u'/' + resourceDirectory() + u'/' + storedValue(kind));
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

std::optional<QString> ExtensionInstaller::Companion::directory(BrowserKind kind)
{
    const QString resources = installedPath(QStringLiteral("share/tolvane"));
    if (!QFileInfo(resources).isDir())
        return std::nullopt;
    return directory(kind, resources);
}

// An absent host path is looked up here, once; a host that later appears at another place is not
// noticed by this object.
ExtensionInstaller::ExtensionInstaller(std::optional<QString> hostPath, QStringList allowedOrigins,
                                       QStringList allowedExtensions, QString home, Log* log)
    : m_log(log)
    , m_hostPath(hostPath ? std::move(*hostPath) : defaultHostPath())
    , m_allowedOrigins(std::move(allowedOrigins))
    , m_allowedExtensions(std::move(allowedExtensions))
    , m_home(std::move(home))
{
}

ExtensionInstaller ExtensionInstaller::companion(std::optional<QString> hostPath, std::optional<QString> home, Log* log)
{
    return ExtensionInstaller(std::move(hostPath), {Companion::chromeOrigin()}, {Companion::firefoxId()},
                              home ? std::move(*home) : QDir::homePath(), log);
}

QString ExtensionInstaller::defaultHostPath()
{
    for (const QString& path : hostPaths()) {
        if (ExecutableLocation::isExecutableFile(path))
            return path;
    }
    // hostPaths() puts the installed path first and is never empty, so front() is valid and a
    // manifest can name the host before it exists.
    return hostPaths().front();
}

QStringList ExtensionInstaller::hostPaths()
{
    QStringList paths{installedPath(QStringLiteral("libexec/tolvane/") + QLatin1String(nativeHostName))};
    if (const QString folder = executableFolder(); !folder.isEmpty())
        paths.append(folder + u'/' + QLatin1String(nativeHostName));
    return paths;
}

QJsonObject ExtensionInstaller::manifest(BrowserKind kind) const
{
    QJsonObject result{
        {QStringLiteral("name"), NativeMessaging::hostName()},
        {QStringLiteral("description"), QStringLiteral("澄·境 浏览器扩展本机消息宿主")},
        {QStringLiteral("path"), m_hostPath},
        {QStringLiteral("type"), QStringLiteral("stdio")},
    };
    // Each browser reads its own key for who may start the host: Chrome takes origins, Firefox
    // takes extension ids.
    switch (kind) {
    case BrowserKind::Chrome:
        result.insert(QStringLiteral("allowed_origins"), QJsonArray::fromStringList(m_allowedOrigins));
        break;
    case BrowserKind::Firefox:
        result.insert(QStringLiteral("allowed_extensions"), QJsonArray::fromStringList(m_allowedExtensions));
        break;
    }
    return result;
}

QString ExtensionInstaller::manifestPath(BrowserKind kind) const
{
    return AppPaths::appendPathComponent(manifestDirectory(kind, m_home), manifestFileName());
}

ExtensionInstaller::InstallResult ExtensionInstaller::install(BrowserKind kind)
{
    const QByteArray bytes = writeJson(manifest(kind), JsonStyle{.pretty = true});
    // Starts as a success and turns into a failure at the first folder that goes wrong.
    InstallResult result{manifestPath(kind), {}};
    for (const QString& folder : manifestDirectories(kind, m_home)) {
        const QString path = AppPaths::appendPathComponent(folder, manifestFileName());
        std::optional<QString> failure;
        if (!ensurePrivateDirectory(folder))
            failure = QStringLiteral("cannot create the folder %1").arg(folder);
        else
            failure = writeFileAtomically(path, bytes, std::nullopt, FileReplace::Links::Follow);
        if (failure) {
            if (m_log)
                m_log->error(QStringLiteral("could not install the native messaging manifest"),
                             path + QStringLiteral(": ") + *failure);
            // Only the first error is kept, and a later success does not clear it. With three
            // folders of which the second and third fail, the first is still written and the
            // result carries the second's reason.
            if (result.succeeded())
                result = InstallResult{std::nullopt, *failure};
            continue;
        }
        if (m_log)
            m_log->info(QStringLiteral("installed the native messaging manifest"), path);
    }
    return result;
}

bool ExtensionInstaller::uninstall(BrowserKind kind)
{
    bool noneLeft = true;
    for (const QString& folder : manifestDirectories(kind, m_home)) {
        const QString path = AppPaths::appendPathComponent(folder, manifestFileName());
        QFile file(path);
        // exists() follows links and is false for a dangling one, so the link test is needed for
        // such a manifest to be removed too. A folder without a manifest counts as done.
        if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
            continue;
        if (file.remove()) {
            if (m_log)
                m_log->info(QStringLiteral("removed the native messaging manifest"), path);
            continue;
        }
        noneLeft = false;
        if (m_log)
            m_log->error(QStringLiteral("could not remove the native messaging manifest"),
                         path + QStringLiteral(": ") + file.errorString());
    }
    return noneLeft;
}

std::map<BrowserKind, ExtensionInstaller::InstallResult> ExtensionInstaller::installAll()
{
    std::map<BrowserKind, InstallResult> results;
    for (BrowserKind kind : allCases<BrowserKind>())
        results.emplace(kind, install(kind));
    return results;
}

// The outcomes are dropped, so a manifest that could not be removed shows up only in the log.
void ExtensionInstaller::uninstallAll()
{
    for (BrowserKind kind : allCases<BrowserKind>())
        uninstall(kind);
}

ExtensionStatus ExtensionInstaller::status(BrowserKind kind) const
{
    ExtensionStatus status;
    status.browser = kind;
    status.manifestPath = manifestPath(kind);
    status.installed = QFileInfo::exists(status.manifestPath);
    // This value stands when the manifest is missing, cannot be opened, is not a JSON object or
    // has no string "path"; hostExists then speaks of this installer's own host.
    status.hostPath = m_hostPath;
    if (status.installed) {
        QFile file(status.manifestPath);
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
            const QJsonValue path = document.object().value(QStringLiteral("path"));
            if (document.isObject() && path.isString())
                status.hostPath = path.toString();
        }
    }
    status.hostExists = ExecutableLocation::isExecutableFile(status.hostPath);
    // Without a manifest the status is not stale, even when the host is missing too.
    status.stale = status.installed && !status.hostExists;
    return status;
}

std::vector<ExtensionStatus> ExtensionInstaller::allStatuses() const
{
    std::vector<ExtensionStatus> statuses;
    for (BrowserKind kind : allCases<BrowserKind>())
        statuses.push_back(status(kind));
    return statuses;
}

} // namespace tolvane
