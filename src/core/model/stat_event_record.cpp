/*
 * Converts one statistics event between its struct and a JSON object. Reading goes in stages,
 * required members, then the date, then the optional members, and stops at the first stage that
 * fails. Writing uses the same eight keys, so a key must change on both sides together.
 */
#include "model/stat_event_record.h"

#include "base/iso_date.h"
#include "base/keyed_reader.h"

namespace tolvane {

std::optional<StatEventRecord> StatEventRecord::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const auto id = reader.required<QString>("id");
    const auto type = reader.required<StatEvent>("type");
    const auto atText = reader.required<QString>("at");
    if (!id || !type || !atText)
        return std::nullopt;
    const auto at = parseIsoDate(*atText);
    if (!at)
        return std::nullopt;
    const auto name = reader.optional<QString>("name");
    const auto host = reader.optional<QString>("host");
    const auto reason = reader.optional<QString>("reason");
    const auto mode = reader.optional<FocusMode>("mode");
    const auto durationMs = reader.optional<qint64>("durationMs");
    // Each of these has two layers: the outer one is empty when the read failed, the inner one
    // when the member is absent. An absent member therefore passes this test.
    if (!name || !host || !reason || !mode || !durationMs)
        return std::nullopt;
    return StatEventRecord{*id, *type, *at, *name, *host, *reason, *mode, *durationMs};
}

QJsonObject StatEventRecord::toJson() const
{
    return KeyedWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("type"), type)
        .set(QStringLiteral("at"), formatIsoDate(at))
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("host"), host)
        .set(QStringLiteral("reason"), reason)
        .set(QStringLiteral("mode"), mode)
        .set(QStringLiteral("durationMs"), durationMs)
        .object();
}

} // namespace tolvane
