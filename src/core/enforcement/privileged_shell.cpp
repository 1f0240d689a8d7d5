/*
 * Carries out commands, file writes and hosts updates that need administrator rights, trying the
 * ways without a password first. A hosts update goes to the helper if one is installed, then to
 * HostsFile, which is given this object as its executor. Commands and file writes hold m_queue for
 * their whole length, an open prompt included, while m_lock is held just long enough to copy or
 * set the shared fields. Every way out of run and writeFile sets or clears the last error.
 */
#include "enforcement/privileged_shell.h"

#include "base/text.h"
#include "base/utf8_text.h"
#include "enforcement/hosts_file.h"
#include "enforcement/privileged_helper.h"
#include "log/log.h"
#include "platform/admin_prompt.h"
#include "platform/child_process.h"
#include "platform/dns_flush.h"
#include "platform/file_replace.h"
#include "platform/temporary_name.h"

#include <QFileInfo>

namespace tolvane {
namespace {

QString cancelledText()
{
    return QStringLiteral("授权被取消");
}

// Bytes the strict decoder rejects give an empty text, so such output is left out of the result
// and the log.
QString decodedOrEmpty(const QByteArray& bytes)
{
    return decodeUtf8Strictly(bytes).value_or(QString());
}

// Commands the process may try itself before it asks for a password.
bool mayRunDirectly(const QString& command)
{
    // The path prefix decides: "/usr/bin/id" may be tried directly, while a bare "id" goes
    // straight to the prompt.
    return command.startsWith(QStringLiteral("/bin/")) || command.startsWith(QStringLiteral("/usr/bin/"));
}

// A link is replaced at its target, so the link itself stays.
QString writeTarget(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows the link, so a dangling link falls through to its own path;
    // canonicalFilePath would give an empty string for it.
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return info.absoluteFilePath();
}

} // namespace

PrivilegedShell::PrivilegedShell(Log* log, QString hostsPath, std::shared_ptr<AdminPrompt> prompt,
                                 std::shared_ptr<PrivilegedHelper> helper)
    : m_log(log)
    , m_hostsPath(std::move(hostsPath))
    , m_prompt(std::move(prompt))
    , m_helper(std::move(helper))
    , m_dnsFlushCommand(DnsFlush::command())
{
}

PrivilegedShell& PrivilegedShell::shared()
{
    // Built on first use and without a helper; until setHelper supplies one, applyHosts goes
    // straight to HostsFile.
    static PrivilegedShell instance(&Log::shared(), HostsFile::configuredPath(), AdminPrompt::system());
    return instance;
}

std::shared_ptr<PrivilegedHelper> PrivilegedShell::helper() const
{
    // The returned copy keeps the helper alive for its caller even if setHelper swaps it
    // meanwhile.
    std::lock_guard guard(m_lock);
    return m_helper;
}

void PrivilegedShell::setHelper(std::shared_ptr<PrivilegedHelper> helper)
{
    std::lock_guard guard(m_lock);
    m_helper = std::move(helper);
}

std::optional<QString> PrivilegedShell::dnsFlushCommand() const
{
    std::lock_guard guard(m_lock);
    return m_dnsFlushCommand;
}

void PrivilegedShell::setDnsFlushCommand(std::optional<QString> command)
{
    std::lock_guard guard(m_lock);
    m_dnsFlushCommand = std::move(command);
}

void PrivilegedShell::setPromptsRefused(bool refused)
{
    // Takes no lock: a run waiting at an open prompt holds m_queue, so waiting for that mutex here
    // would mean waiting for the very prompt this call is to end.
    m_prompt->setRefusing(refused);
}

std::optional<QString> PrivilegedShell::lastError() const
{
    std::lock_guard guard(m_lock);
    return m_lastError;
}

void PrivilegedShell::setLastError(std::optional<QString> text)
{
    std::lock_guard guard(m_lock);
    m_lastError = std::move(text);
}

CommandResult PrivilegedShell::run(const QString& command)
{
    std::lock_guard queue(m_queue);
    // Being able to write the hosts file stands for having the rights. A direct attempt that fails
    // is run again in full through the prompt, so a command that got partway is started a second
    // time.
    if (FileReplace::isWritable(m_hostsPath) && mayRunDirectly(command)) {
        CommandResult direct = directRun(command);
        if (direct.succeeded()) {
            setLastError(std::nullopt);
            return direct;
        }
    }
    return authorizedRun(command);
}

std::optional<HostsFileError> PrivilegedShell::writeFile(const QString& path, const QByteArray& contents)
{
    std::lock_guard queue(m_queue);
    // Resolved once, so the direct and the prompted write act on the same file. Whatever the
    // reason for a direct failure, the prompted write follows.
    const QString target = writeTarget(path);
    if (!FileReplace::replaceKeepingOwner(target, contents)) {
        setLastError(std::nullopt);
        return std::nullopt;
    }
    return writeFileAuthorized(target, contents);
}

std::optional<HostsFileError> PrivilegedShell::applyHosts(const QStringList& hosts)
{
    if (const std::shared_ptr<PrivilegedHelper> daemon = helper(); daemon && daemon->isInstalled()) {
        const std::optional<QString> failure = daemon->applyHosts(hosts);
        if (!failure) {
            setLastError(std::nullopt);
            if (m_log)
                m_log->debug(QStringLiteral("wrote the hosts file through the helper"));
            return std::nullopt;
        }
        if (m_log)
            m_log->warn(QStringLiteral("the helper could not write the hosts file"), *failure);
        // A helper the wait gave up on may have written the file all the same: no password is asked for a
        // block that stands as it would be written.
        if (HostsFile(m_hostsPath).holdsBlock(hosts)) {
            setLastError(std::nullopt);
            if (m_log)
                m_log->info(QStringLiteral("the hosts file holds the block the helper was asked to write"));
            return std::nullopt;
        }
    }
    // m_queue is not held here: run and writeFile lock it themselves, and it is not recursive, so
    // a call back into this object would deadlock.
    return HostsFile(m_hostsPath).applyDirect(hosts, *this);
}

// Leaves the last error alone, because a failure here only leads run on to the prompt. Both output
// channels are merged, so a failure carries everything the command printed.
CommandResult PrivilegedShell::directRun(const QString& command)
{
    const ChildResult child =
        runChild(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command},
                 {.channels = ChildOutput::Merged, .input = {}, .environment = {}, .started = {}});
    // Status -1 marks a shell that never started; the start error takes the place of the output.
    if (!child.started)
        return {{}, HostsFileError::commandFailed(-1, child.startError)};
    const QString output = decodedOrEmpty(child.output);
    if (child.exitStatus != 0)
        return {{}, HostsFileError::commandFailed(child.exitStatus, output)};
    return {output, std::nullopt};
}

// Turns the prompt's outcome into a result: a prompt that did not start, was cancelled or was
// refused becomes authorizationDenied, and a script that ran is judged by its exit status. The
// user text in each returned error is the one stored as the last error.
CommandResult PrivilegedShell::authorizedRun(const QString& script, const QByteArray& input)
{
    const AdminPromptResult result = m_prompt->run(script, input);
    const QString error = decodedOrEmpty(result.error);
    switch (result.outcome) {
    case AdminPromptResult::Outcome::NotStarted: {
        const QString text = QStringLiteral("无法启动授权进程");
        setLastError(text);
        if (m_log)
            m_log->error(QStringLiteral("could not launch pkexec"), result.startError);
        return {{}, HostsFileError::authorizationDenied(text)};
    }
    case AdminPromptResult::Outcome::Cancelled:
    case AdminPromptResult::Outcome::NotAuthorized: {
        // A refusal names its reason (no authentication agent, not an administrator); a dismissed
        // dialog is a cancellation.
        QString text = trimWhitespaceAndNewlines(error);
        // A refusal with the error "no agent\n" shows "no agent"; a refusal without text, and a
        // cancellation whatever it printed, show the cancelled text.
        if (result.outcome == AdminPromptResult::Outcome::Cancelled || text.isEmpty())
            text = cancelledText();
        setLastError(text);
        if (m_log)
            m_log->warn(QStringLiteral("authorized command failed"), error);
        return {{}, HostsFileError::authorizationDenied(text)};
    }
    case AdminPromptResult::Outcome::Completed:
        break;
    }
    if (result.exitStatus == 0) {
        setLastError(std::nullopt);
        return {decodedOrEmpty(result.output), std::nullopt};
    }
    // The user gets the trimmed text and the error keeps the untrimmed one. A script that fails
    // silently stores an empty text rather than none, so lastError still tells failure from
    // success.
    const QString text = trimWhitespaceAndNewlines(error);
    setLastError(text);
    if (m_log)
        m_log->warn(QStringLiteral("authorized command failed"), error);
    return {{}, HostsFileError::commandFailed(result.exitStatus, error, text)};
}

std::optional<HostsFileError> PrivilegedShell::writeFileAuthorized(const QString& path, const QByteArray& bytes)
{
    // Base64 carries any bytes, zero bytes included, through standard input as plain text: "a\n"
    // is sent as "YQo=" and a newline.
    return authorizedRun(authorizedWriteScript(path), bytes.toBase64() + '\n').error;
}

QString PrivilegedShell::authorizedWriteScript(const QString& path)
{
    const QFileInfo info(path);
    const QString target = shellQuote(info.absoluteFilePath());
    const QString temporary = shellQuote(TemporaryName::templateBeside(info.absoluteFilePath()));
    // Being beside the target, the temporary file is normally on the same filesystem, so the final
    // mv is a rename and readers see the old file or the new one whole. The owner is set before
    // the mode because chown can clear mode bits. After the mv the trap finds nothing to remove,
    // which rm -f accepts. Both paths are filled in by one arg call, so a "%2" inside a path is
    // not expanded.
    return QStringLiteral("set -e\n"
                          "t=$(/bin/mktemp -- %1)\n"
                          "trap '/bin/rm -f -- \"$t\"' EXIT\n"
                          "/usr/bin/base64 -d > \"$t\"\n"
                          "if [ -e %2 ]; then\n"
                          "  /bin/chown --reference=%2 -- \"$t\"\n"
                          "  /bin/chmod --reference=%2 -- \"$t\"\n"
                          "else\n"
                          "  /bin/chmod 644 -- \"$t\"\n"
                          "fi\n"
                          "/bin/mv -f -- \"$t\" %2\n")
        .arg(temporary, target);
}

QString PrivilegedShell::shellQuote(const QString& text)
{
    QString quoted = text;
    // Within single quotes the shell takes all but the quote literally, so each quote closes the
    // word, adds an escaped quote and reopens it: it's becomes 'it'\''s'. Empty text gives '',
    // still one word.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace tolvane
