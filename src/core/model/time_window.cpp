/*
 * Computes with daily windows of minutes: length, stretches within the day, membership and
 * overlap. The methods sort a window into whole day, overnight or plain, and test for the whole
 * day first, because equal ends would otherwise count as an empty window. The constructor wraps
 * its minutes into one day, while decoded windows keep their numbers.
 */
#include "model/time_window.h"

#include "base/keyed_reader.h"
#include "model/format.h"
#include "model/schedule_constants.h"

namespace tolvane {
namespace {

// Overflow of far-apart decoded minutes is allowed to give any result, but never undefined behaviour.
qint64 wrappingSub(qint64 a, qint64 b)
{
    return qint64(quint64(a) - quint64(b));
}

} // namespace

TimeWindow::TimeWindow(qint64 start, qint64 end)
    : startMin(clamp(start))
    , endMin(clamp(end))
{
}

TimeWindow TimeWindow::unwrapped(qint64 start, qint64 end)
{
    // Fields are set after default construction, as the other constructor would wrap them, turning
    // 1440 into 0.
    TimeWindow window;
    window.startMin = start;
    window.endMin = end;
    return window;
}

qint64 TimeWindow::clamp(qint64 minute)
{
    // In C++ the remainder of a negative number is not positive: -30 stays -30 and becomes 1410
    // below, while 1500 gives 60.
    const qint64 r = minute % ScheduleConstants::minutesPerDay;
    return r < 0 ? r + ScheduleConstants::minutesPerDay : r;
}

qint64 TimeWindow::durationMinutes() const
{
    if (isAllDay())
        return ScheduleConstants::minutesPerDay;
    const qint64 length = wrappingSub(endMin, startMin);
    // From 1320 to 420 the difference is -900, and adding 1440 gives 540 minutes.
    return isOvernight() ? qint64(quint64(length) + quint64(ScheduleConstants::minutesPerDay)) : length;
}

std::vector<std::pair<qint64, qint64>> TimeWindow::intervals() const
{
    if (isAllDay())
        return {{0, ScheduleConstants::minutesPerDay}};
    // Split at midnight, 1320 to 420 becomes 1320 to 1440 and 0 to 420, so overlaps() can compare
    // plain stretches.
    if (isOvernight())
        return {{startMin, ScheduleConstants::minutesPerDay}, {0, endMin}};
    return {{startMin, endMin}};
}

bool TimeWindow::contains(qint64 minuteOfDay) const
{
    if (isAllDay())
        return true;
    if (isOvernight())
        return minuteOfDay >= startMin || minuteOfDay < endMin;
    return startMin <= minuteOfDay && minuteOfDay < endMin;
}

bool TimeWindow::overlaps(const TimeWindow& other) const
{
    for (const auto& [a0, a1] : intervals()) {
        for (const auto& [b0, b1] : other.intervals()) {
            // Strict comparisons, as the ends are exclusive: 540 to 600 and 600 to 660 do not
            // overlap.
            if (a0 < b1 && b0 < a1)
                return true;
        }
    }
    return false;
}

QString TimeWindow::description() const
{
    if (isAllDay())
        return QStringLiteral("全天");
    return Format::range(startMin, endMin);
}

std::optional<TimeWindow> TimeWindow::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    const auto start = reader.required<qint64>("startMin");
    const auto end = reader.required<qint64>("endMin");
    if (!start || !end)
        return std::nullopt;
    return unwrapped(*start, *end);
}

QJsonObject TimeWindow::toJson() const
{
    return KeyedWriter().set("startMin", startMin).set("endMin", endMin).object();
}

} // namespace tolvane
