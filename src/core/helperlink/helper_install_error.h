#pragma once

#include <QString>

namespace tolvane {

// The failure of installing or removing the helper daemon.
struct HelperInstallError {
    enum class Kind { InstallFailed, UninstallFailed, NotBundled };

    Kind kind = Kind::NotBundled;
    QString message;

    static HelperInstallError installFailed(QString message) { return {Kind::InstallFailed, std::move(message)}; }
    static HelperInstallError uninstallFailed(QString message) { return {Kind::UninstallFailed, std::move(message)}; }
    static HelperInstallError notBundled() { return {Kind::NotBundled, {}}; }

    // The repository's script that builds and installs the whole program.
    static QString buildScript();
    QString description() const;

    bool operator==(const HelperInstallError&) const = default;
};

} // namespace tolvane
