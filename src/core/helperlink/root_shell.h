#pragma once

#include "enforcement/privileged_executing.h"

#include <functional>
#include <mutex>

namespace tolvane {

// The daemon's executor: it already runs as root, so it writes files and runs commands itself, one at a
// time.
class RootShell final : public PrivilegedExecuting {
public:
    // On the configured hosts file (TOLVANE_HOSTS_FILE, else the system's).
    RootShell();
    explicit RootShell(QString hostsPath);

    std::optional<QString> lastError() const override;
    CommandResult run(const QString& command) override;
    std::optional<HostsFileError> writeFile(const QString& path, const QByteArray& contents) override;
    QString hostsPath() const override { return m_hostsPath; }
    // The system's DNS cache is flushed only after the system's own hosts file changed.
    std::optional<QString> dnsFlushCommand() const override;
    // Removes the temporary files that writes of the hosts file killed midway left beside it, its own and
    // the application's prompted ones (root's regular files of this program's naming only); the paths
    // removed. Call before any write starts.
    QStringList removeLeftoverTemporaries() const;
    // Asked once a written file is ready to replace its target, just before it does: false leaves the
    // target as it was, and the write fails. None: always replaced.
    void setReplaceCheck(std::function<bool()> check);

private:
    // A link is replaced at the file it leads to.
    static QString writeTarget(const QString& path);

    const QString m_hostsPath;
    std::mutex m_queue;
    mutable std::mutex m_lock;
    std::optional<QString> m_lastError;
    std::function<bool()> m_replaceCheck;
};

} // namespace tolvane
