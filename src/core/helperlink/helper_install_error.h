#pragma once

#include <QString>

namespace tolvane {

// The failure of installing or removing the helper daemon.
struct HelperInstallError {
    enum class Kind { InstallFailed, UninstallFailed, NotBundled, UnprotectedSource };

    Kind kind = Kind::NotBundled;
    QString message;

    static HelperInstallError installFailed(QString message) { return {Kind::InstallFailed, std::move(message)}; }
    static HelperInstallError uninstallFailed(QString message) { return {Kind::UninstallFailed, std::move(message)}; }
    static HelperInstallError notBundled() { return {Kind::NotBundled, {}}; }
    // A shipped file that someone besides root could change before the copy runs as root; the message
    // is its path.
    static HelperInstallError unprotectedSource(QString path) { return {Kind::UnprotectedSource, std::move(path)}; }

    // The repository's script that builds and installs the whole program.
    static QString buildScript();
    QString description() const;

    bool operator==(const HelperInstallError&) const = default;
};

} // namespace tolvane
