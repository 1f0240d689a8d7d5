#pragma once

#include "base/enum_cases.h"

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tolvane {

enum class LogLevel { Debug, Info, Warn, Error };

template <>
struct EnumCases<LogLevel> {
    static constexpr EnumTable<LogLevel, 4> values{
        {{LogLevel::Debug, "debug"}, {LogLevel::Info, "info"}, {LogLevel::Warn, "warn"}, {LogLevel::Error, "error"}}};
};

struct LogEntry {
    QString id;
    QDateTime at;
    LogLevel level = LogLevel::Info;
    QString message;
    std::optional<QString> detail;

    static LogEntry make(LogLevel level, const QString& message, std::optional<QString> detail = std::nullopt);

    // The log file's line: "2026-01-31T08:05:09Z [warn] message — detail\n", control characters
    // escaped so that one entry is always one line.
    QByteArray fileLine() const;

    // Strict: id, at, level and message are required.
    static std::optional<LogEntry> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const LogEntry&) const = default;
};

} // namespace tolvane
