/*
 * Tests whether a weekly break covers a moment and carries breaks to and from JSON, sharing the
 * day handling of ScheduleRule and the window test of weeklyWindowActive.
 */
#include "blockconfig/schedule_break.h"

#include <utility>

#include "base/identifiers.h"
#include "base/keyed_reader.h"
#include "blockconfig/schedule_rule.h"

namespace tolvane {

ScheduleBreak::ScheduleBreak(QString id, const std::vector<qint64>& days, TimeWindow window, QString label)
    : id(std::move(id))
    , days(ScheduleRule::normalizeDays(days))
    , window(window)
    , label(std::move(label))
{
}

bool ScheduleBreak::isActive(const QDateTime& moment, const QTimeZone& zone) const
{
    // The test for days comes first, so a break without days skips the split into local time.
    return !days.empty() && weeklyWindowActive(days, window, LocalMoment::of(moment, zone));
}

bool ScheduleBreak::isActive(LocalMoment moment) const
{
    return !days.empty() && weeklyWindowActive(days, window, moment);
}

std::optional<ScheduleBreak> ScheduleBreak::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    ScheduleBreak pause;
    // A break read without an id gets a new one each time, so reading the same object twice gives
    // breaks that compare unequal.
    pause.id = reader.valueOrElse<QString>("id", newUuidText);
    pause.days = ScheduleRule::normalizeDays(reader.value("days", std::vector<qint64>{}));
    pause.window = reader.value("window", TimeWindow());
    pause.label = reader.value("label", QString());
    return pause;
}

QJsonObject ScheduleBreak::toJson() const
{
    return KeyedWriter().set("id", id).set("days", days).set("window", window).set("label", label).object();
}

} // namespace tolvane
