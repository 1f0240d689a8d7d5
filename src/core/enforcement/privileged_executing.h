#pragma once

#include "enforcement/hosts_file_error.h"

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tolvane {

struct CommandResult {
    QString output;
    std::optional<HostsFileError> error;

    bool succeeded() const { return !error.has_value(); }
};

// Work that needs administrator rights: the application's shell (helper daemon or administrator prompt)
// and the daemon's root shell implement it.
class PrivilegedExecuting {
public:
    virtual ~PrivilegedExecuting() = default;

    // The user-facing text of the last failure; none after a success.
    virtual std::optional<QString> lastError() const = 0;
    // Runs one shell command with administrator rights.
    virtual CommandResult run(const QString& command) = 0;
    // Replaces a file with the given bytes with administrator rights.
    virtual std::optional<HostsFileError> writeFile(const QString& path, const QByteArray& contents) = 0;
    // Writes the marked block of the hosts file. By default the executor renders and writes the file
    // itself and flushes the DNS cache.
    virtual std::optional<HostsFileError> applyHosts(const QStringList& hosts);
    // The hosts file this executor writes.
    virtual QString hostsPath() const = 0;
    // The command run after each hosts write to empty the system's DNS cache; none when there is none.
    virtual std::optional<QString> dnsFlushCommand() const;
    // While refused, a password prompt that is open ends and new ones end at once (as cancelled), so
    // whoever waits for this executor at the end of the process is not held by an unanswered prompt.
    virtual void setPromptsRefused(bool refused) { (void)refused; }
};

} // namespace tolvane
