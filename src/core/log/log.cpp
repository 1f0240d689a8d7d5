#include "log/log.h"

#include "base/text.h"
#include "platform/app_paths.h"
#include "platform/log_file.h"
#include "platform/platform_log.h"
#include "platform/private_directory.h"
#include "platform/system_log.h"

#include <chrono>

#include <QFileInfo>

namespace tolvane {
namespace {

// Appends of every Log object in the process go through one lock, so two objects on the same file
// never split each other's lines.
std::mutex& fileLock()
{
    static std::mutex lock;
    return lock;
}

SystemLog::Priority systemPriority(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return SystemLog::Priority::Debug;
    case LogLevel::Info:
        return SystemLog::Priority::Info;
    case LogLevel::Warn:
    case LogLevel::Error:
        return SystemLog::Priority::Error;
    }
    return SystemLog::Priority::Info;
}

QString problemText(LogFile::Problem problem)
{
    switch (problem) {
    case LogFile::Problem::LinkReplaced:
        return QStringLiteral("the log file was a symbolic link; a new log file took its place");
    case LogFile::Problem::LinkKept:
        return QStringLiteral("the log file is a symbolic link that could not be replaced; nothing is written to it");
    case LogFile::Problem::NotAFile:
        return QStringLiteral("the log file is not a regular file; nothing is written to it");
    }
    return {};
}

// Another program of the user may hold the lock on the log file for as long as it likes; every thread
// that logs, those that enforce included, waits this long for it at most, and not at all while the last
// append found it held.
constexpr auto lockWait = std::chrono::milliseconds(20);

// Appended, never replaced as a whole, so lines written by another process in the meantime are never
// lost. What was found in the file's place goes to the system log once, not again with every entry.
void appendLine(const QString& path, const QByteArray& line)
{
    static std::optional<LogFile::Problem> reported;
    static bool lockRefused = false;
    std::lock_guard guard(fileLock());
    ensurePrivateDirectory(QFileInfo(path).absolutePath());
    const LogFile::Appended appended =
        LogFile::append(path, line, Log::maxFileBytes, lockRefused ? std::chrono::milliseconds(0) : lockWait);
    lockRefused = appended.lockRefused;
    const std::optional<LogFile::Problem> problem = appended.problem;
    if (problem && problem != reported)
        SystemLog::write(SystemLog::Priority::Error, problemText(*problem) + QStringLiteral(": ") + path);
    reported = problem == LogFile::Problem::LinkReplaced ? std::nullopt : problem;
}

void warnOnSharedLog(const QString& message, const QString& detail)
{
    Log::shared().warn(message, detail);
}

} // namespace

Log::Log()
    : Log(AppPaths::logFile())
{
}

Log::Log(std::optional<QString> filePath)
    : m_filePath(std::move(filePath))
{
}

Log& Log::shared()
{
    static Log instance;
    return instance;
}

void Log::takePlatformWarnings()
{
    PlatformLog::setSink(&warnOnSharedLog);
}

void Log::debug(const QString& message, std::optional<QString> detail)
{
    write(LogLevel::Debug, message, std::move(detail));
}

void Log::info(const QString& message, std::optional<QString> detail)
{
    write(LogLevel::Info, message, std::move(detail));
}

void Log::warn(const QString& message, std::optional<QString> detail)
{
    write(LogLevel::Warn, message, std::move(detail));
}

void Log::error(const QString& message, std::optional<QString> detail)
{
    write(LogLevel::Error, message, std::move(detail));
}

void Log::write(LogLevel level, const QString& message, std::optional<QString> detail)
{
    const LogEntry entry = LogEntry::make(level, message, std::move(detail));
    {
        std::lock_guard guard(m_lock);
        m_entries.push_back(entry);
        while (m_entries.size() > maxEntries)
            m_entries.pop_front();
    }
    SystemLog::write(systemPriority(level), escapeControlCharacters(message));
    if (m_filePath)
        appendLine(*m_filePath, entry.fileLine());
}

std::vector<LogEntry> Log::recent() const
{
    std::lock_guard guard(m_lock);
    return {m_entries.rbegin(), m_entries.rend()};
}

void Log::clear()
{
    {
        std::lock_guard guard(m_lock);
        std::deque<LogEntry>().swap(m_entries);
    }
    if (m_filePath) {
        std::lock_guard guard(fileLock());
        LogFile::remove(*m_filePath);
    }
}

} // namespace tolvane
