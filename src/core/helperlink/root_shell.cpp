/*
 * Runs shell commands and replaces files directly in the current process's own rights, one
 * operation at a time. One lock is held for a whole command or write and queues the callers; the
 * other guards only the last error, so reading that does not wait for a running command. Each
 * operation overwrites the last error, and success clears it.
 */
#include "helperlink/root_shell.h"

#include "base/text.h"
#include "base/utf8_text.h"
#include "enforcement/hosts_file.h"
#include "platform/child_process.h"
#include "platform/file_replace.h"
#include "platform/leftover_files.h"

#include <QFileInfo>

namespace tolvane {

RootShell::RootShell()
    : RootShell(HostsFile::configuredPath())
{
}

RootShell::RootShell(QString hostsPath)
    : m_hostsPath(std::move(hostsPath))
{
}

std::optional<QString> RootShell::lastError() const
{
    std::lock_guard guard(m_lock);
    return m_lastError;
}

CommandResult RootShell::run(const QString& command)
{
    std::lock_guard queue(m_queue);
    const ChildResult child =
        runChild(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command},
                 {.channels = ChildOutput::Merged, .input = {}, .environment = {}, .started = {}});
    std::lock_guard guard(m_lock);
    if (!child.started) {
        m_lastError = QStringLiteral("无法执行 ") + command;
        // The status -1 marks a command that never started and so has no exit status.
        return {{}, HostsFileError::commandFailed(-1, child.startError)};
    }
    // Output that is not valid UTF-8 is replaced by empty text, in the result and in the error
    // alike.
    const QString output = decodeUtf8Strictly(child.output).value_or(QString());
    if (child.exitStatus != 0) {
        m_lastError = trimWhitespaceAndNewlines(output);
        return {{}, HostsFileError::commandFailed(child.exitStatus, output)};
    }
    m_lastError.reset();
    return {output, std::nullopt};
}

std::optional<HostsFileError> RootShell::writeFile(const QString& path, const QByteArray& contents)
{
    std::lock_guard queue(m_queue);
    const QString target = writeTarget(path);
    // The new contents are staged first and the check is asked just before the commit, so a
    // request given up during staging leaves the target as it was. Without a check the commit goes
    // ahead.
    std::variant<FileReplace::Staged, QString> staged = FileReplace::stageKeepingOwner(target, contents);
    std::optional<QString> failure;
    if (const QString* error = std::get_if<QString>(&staged))
        failure = *error;
    else if (m_replaceCheck && !m_replaceCheck())
        failure = QStringLiteral("the request was given up before %1 was replaced").arg(target);
    else
        failure = std::get<FileReplace::Staged>(staged).commit();
    std::lock_guard guard(m_lock);
    m_lastError = failure;
    if (failure)
        return HostsFileError::writeFailed(*failure);
    return std::nullopt;
}

QStringList RootShell::removeLeftoverTemporaries() const
{
    // Looks beside the resolved target, the same path that writeFile() replaces, and not beside a
    // link to it.
    const QFileInfo target(writeTarget(m_hostsPath));
    return LeftoverFiles::removeOwnTemporaries(target.absolutePath(), target.fileName());
}

void RootShell::setReplaceCheck(std::function<bool()> check)
{
    // Waits for a running command or write, so the check cannot change in the middle of one.
    std::lock_guard queue(m_queue);
    m_replaceCheck = std::move(check);
}

QString RootShell::writeTarget(const QString& path)
{
    const QFileInfo info(path);
    // For a link the file behind it is the target, so that the link itself survives the
    // replacement. A dangling link keeps its own path, because canonicalFilePath() is empty when
    // the file does not exist.
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

std::optional<QString> RootShell::dnsFlushCommand() const
{
    // A flush has a point only for the system's own hosts file; with any other path there is no
    // command to run.
    if (m_hostsPath != HostsFile::defaultPath())
        return std::nullopt;
    return PrivilegedExecuting::dnsFlushCommand();
}

} // namespace tolvane
