#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace tolvane {

// What the privileged shell needs of the helper daemon's client: the daemon rewrites the hosts file as
// root, so routine writes need no password prompt.
class PrivilegedHelper {
public:
    virtual ~PrivilegedHelper() = default;

    // Whether a call may be tried at all (the daemon is installed and not in back-off).
    virtual bool isReachable() = 0;
    // Whether the daemon is installed: a hosts write asks it even in back-off, so that a daemon that
    // answers again spares the password prompt.
    virtual bool isInstalled() = 0;
    // Rewrites the marked lines to exactly these hosts, asking the daemon whether or not it is in back-off;
    // none on success, otherwise why not.
    virtual std::optional<QString> applyHosts(const QStringList& hosts) = 0;
    // The protocol version the daemon answers; none when it does not answer.
    virtual std::optional<QString> reportedVersion() = 0;
};

} // namespace tolvane
