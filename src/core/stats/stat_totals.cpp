/*
 * Converts the all-time counters to and from a JSON object. Reading fails only when the value is
 * no object; otherwise every counter starts from a default of 0, so one bad member does not cost
 * the others.
 */
#include "stats/stat_totals.h"

#include "base/keyed_reader.h"

namespace tolvane {

std::optional<StatTotals> StatTotals::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    StatTotals totals;
    totals.blocked = reader.value("blocked", qint64(0));
    totals.focusMs = reader.value("focusMs", qint64(0));
    totals.sessions = reader.value("sessions", qint64(0));
    totals.tamper = reader.value("tamper", qint64(0));
    totals.unlockFailed = reader.value("unlockFailed", qint64(0));
    totals.unlockSucceeded = reader.value("unlockSucceeded", qint64(0));
    return totals;
}

QJsonObject StatTotals::toJson() const
{
    // All six are written, zeros included, under the same keys that fromJson reads.
    return KeyedWriter()
        .set("blocked", blocked)
        .set("focusMs", focusMs)
        .set("sessions", sessions)
        .set("tamper", tamper)
        .set("unlockFailed", unlockFailed)
        .set("unlockSucceeded", unlockSucceeded)
        .object();
}

} // namespace tolvane
