#pragma once

#include "extension/browser_kind.h"
#include "extension/extension_status.h"

#include <map>
#include <optional>
#include <vector>

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tolvane {

class Log;

// Writes, removes and inspects the native-messaging manifests that let the browsers start the native
// host for the companion extension, and only for it.
class ExtensionInstaller {
public:
    // The companion browser extension.
    struct Companion {
        static QString chromeId();
        static QString firefoxId();
        static QString chromeOrigin();
        static QString resourceDirectory();
        static QString identifier(BrowserKind kind);
        // resourcesRoot/BrowserExtension/<kind> when something is there.
        static std::optional<QString> directory(BrowserKind kind, const QString& resourcesRoot);
        // The same inside the installed program's shared resources; no value when it has none.
        static std::optional<QString> directory(BrowserKind kind);
    };

    struct InstallResult {
        // The manifest's path on success.
        std::optional<QString> manifestPath;
        // The reason on failure.
        QString error;

        bool succeeded() const { return manifestPath.has_value(); }
        bool operator==(const InstallResult&) const = default;
    };

    // No host path means defaultHostPath().
    ExtensionInstaller(std::optional<QString> hostPath, QStringList allowedOrigins, QStringList allowedExtensions,
                       QString home, Log* log = nullptr);

    // The installer for the companion extension; no home means the user's home folder.
    static ExtensionInstaller companion(std::optional<QString> hostPath = std::nullopt,
                                        std::optional<QString> home = std::nullopt, Log* log = nullptr);
    // The installed native host (<prefix>/libexec/tolvane beside <prefix>/bin), else the one beside the
    // running executable (the build tree); the installed path when neither exists.
    static QString defaultHostPath();
    // Both places a native host of this program may run from: the installed one and the one beside the
    // running executable.
    static QStringList hostPaths();

    void setAllowedOrigins(QStringList origins) { m_allowedOrigins = std::move(origins); }
    void setAllowedExtensions(QStringList extensions) { m_allowedExtensions = std::move(extensions); }

    QJsonObject manifest(BrowserKind kind) const;
    QString manifestPath(BrowserKind kind) const;

    // Writes the manifest atomically into every folder of the kind; fails when any write fails.
    InstallResult install(BrowserKind kind);
    // True when no manifest of the kind is left.
    bool uninstall(BrowserKind kind);
    std::map<BrowserKind, InstallResult> installAll();
    void uninstallAll();
    ExtensionStatus status(BrowserKind kind) const;
    std::vector<ExtensionStatus> allStatuses() const;

    const QString& hostPath() const { return m_hostPath; }
    const QString& home() const { return m_home; }

private:
    Log* m_log;
    QString m_hostPath;
    QStringList m_allowedOrigins;
    QStringList m_allowedExtensions;
    QString m_home;
};

} // namespace tolvane
