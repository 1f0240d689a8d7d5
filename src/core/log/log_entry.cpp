/*
 * Builds log entries and turns them into a line of the log file or into JSON. The line carries
 * time, level and text but not the id; fromJson reads the JSON form, which holds all five members,
 * and not the line.
 */
#include "log/log_entry.h"

#include "base/identifiers.h"
#include "base/iso_date.h"
#include "base/keyed_reader.h"
#include "base/text.h"

namespace tolvane {

LogEntry LogEntry::make(LogLevel level, const QString& message, std::optional<QString> detail)
{
    return LogEntry{newUuidText(), QDateTime::currentDateTimeUtc(), level, message, std::move(detail)};
}

QByteArray LogEntry::fileLine() const
{
    QString line = formatIsoDate(at) + QStringLiteral(" [") + storedValue(level) + QStringLiteral("] ") +
                   escapeControlCharacters(message);
    if (detail)
        line += QStringLiteral(" — ") + escapeControlCharacters(*detail);
    // Added after the escaping, so this is the line's own end and a break inside message or detail
    // cannot split the entry.
    line += u'\n';
    return line.toUtf8();
}

std::optional<LogEntry> LogEntry::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const auto id = reader.required<QString>("id");
    const auto at = reader.required<QString>("at");
    const auto level = reader.required<LogLevel>("level");
    const auto message = reader.required<QString>("message");
    const auto detail = reader.optional<QString>("detail");
    if (!id || !at || !level || !message || !detail)
        return std::nullopt;
    // A text that is there but is no date fails the whole entry, as a missing member does.
    const auto moment = parseIsoDate(*at);
    if (!moment)
        return std::nullopt;
    return LogEntry{*id, *moment, *level, *message, *detail};
}

QJsonObject LogEntry::toJson() const
{
    return KeyedWriter()
        .set("id", id)
        .set("at", formatIsoDate(at))
        .set("level", level)
        .set("message", message)
        .set("detail", detail)
        .object();
}

} // namespace tolvane
