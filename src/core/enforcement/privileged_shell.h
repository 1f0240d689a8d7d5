#pragma once

#include "enforcement/privileged_executing.h"

#include <memory>
#include <mutex>

namespace tolvane {

class AdminPrompt;
class Log;
class PrivilegedHelper;

// The application's privileged executor. It writes the hosts block through the helper daemon when that
// is reachable and otherwise itself: directly when the process already has the rights, else through the
// administrator prompt.
//
// Commands and file writes run one at a time while the caller waits, so two prompts never show at once
// and a write never interleaves with a command. Safe from any thread.
class PrivilegedShell final : public PrivilegedExecuting {
public:
    PrivilegedShell(Log* log, QString hostsPath, std::shared_ptr<AdminPrompt> prompt,
                    std::shared_ptr<PrivilegedHelper> helper = nullptr);

    // The application's instance: Log::shared(), the configured hosts file, the system's prompt.
    static PrivilegedShell& shared();

    std::shared_ptr<PrivilegedHelper> helper() const;
    void setHelper(std::shared_ptr<PrivilegedHelper> helper);

    std::optional<QString> lastError() const override;
    CommandResult run(const QString& command) override;
    std::optional<HostsFileError> writeFile(const QString& path, const QByteArray& contents) override;
    std::optional<HostsFileError> applyHosts(const QStringList& hosts) override;
    QString hostsPath() const override { return m_hostsPath; }
    std::optional<QString> dnsFlushCommand() const override;
    // The system's flush command by default.
    void setDnsFlushCommand(std::optional<QString> command);
    void setPromptsRefused(bool refused) override;

    // The prompted write: the new content goes into a temporary file beside the target (named as the direct
    // write names its own, so the helper's cleanup takes what a killed script left), which gets the old
    // file's mode and owner and is then moved into place; any failing step stops the script and leaves
    // the old file as it was. The Base64 content is read from standard input.
    static QString authorizedWriteScript(const QString& path);
    // One shell word holding exactly the text.
    static QString shellQuote(const QString& text);

private:
    CommandResult directRun(const QString& command);
    CommandResult authorizedRun(const QString& script, const QByteArray& input = {});
    std::optional<HostsFileError> writeFileAuthorized(const QString& path, const QByteArray& bytes);
    void setLastError(std::optional<QString> text);

    Log* const m_log;
    const QString m_hostsPath;
    const std::shared_ptr<AdminPrompt> m_prompt;

    // Serialises every command and file write; taken only by run and writeFile, never inside them.
    std::mutex m_queue;
    mutable std::mutex m_lock;
    std::optional<QString> m_lastError;
    std::shared_ptr<PrivilegedHelper> m_helper;
    std::optional<QString> m_dnsFlushCommand;
};

} // namespace tolvane
