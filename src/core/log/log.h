#pragma once

#include "base/size_limits.h"
#include "log/log_entry.h"

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>

namespace tolvane {

// The logging facility of all three executables: each entry is kept in memory (the newest 500),
// copied to the system log and appended as one line to the log file, which is kept to two files of at
// most `maxFileBytes` each (the log and its older file). Safe from any thread; logging never fails
// towards the caller.
class Log {
public:
    static constexpr std::size_t maxEntries = 500;
    static constexpr qint64 maxFileBytes = SizeLimits::logFileBytes;

    // On the default log file in the support folder.
    Log();
    // On the given file; no value keeps entries in memory and in the system log only.
    explicit Log(std::optional<QString> filePath);

    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // The process-wide instance on the default log file.
    static Log& shared();
    // Makes the platform layer's warnings entries of the shared log, as every other is; until then they go
    // to the system log alone. Each program calls it as it starts.
    static void takePlatformWarnings();

    void debug(const QString& message, std::optional<QString> detail = std::nullopt);
    void info(const QString& message, std::optional<QString> detail = std::nullopt);
    void warn(const QString& message, std::optional<QString> detail = std::nullopt);
    void error(const QString& message, std::optional<QString> detail = std::nullopt);

    // This instance's entries, newest first.
    std::vector<LogEntry> recent() const;
    // Empties this instance's entries and removes the log file and its older file.
    void clear();

    const std::optional<QString>& filePath() const { return m_filePath; }

private:
    void write(LogLevel level, const QString& message, std::optional<QString> detail);

    mutable std::mutex m_lock;
    std::deque<LogEntry> m_entries;
    const std::optional<QString> m_filePath;
};

} // namespace tolvane
