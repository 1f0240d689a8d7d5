#pragma once

#include <optional>

#include <QString>

namespace tolvane {

// What the installer reports of the helper daemon.
struct HelperStatus {
    // The installed executable and unit file both exist.
    bool installed = false;
    // The daemon answered the version question.
    bool running = false;
    std::optional<QString> version;
    // Installed, but a file's owner, mode or digest or the daemon's version does not match this build.
    bool stale = false;
    QString binaryPath;
    QString unitPath;

    QString label() const;

    bool operator==(const HelperStatus&) const = default;
};

} // namespace tolvane
