#include "schedule/local_calendar.h"

#include <algorithm>

#include "model/schedule_constants.h"

namespace tolvane {
namespace {

constexpr qint64 msPerMinute = 60 * 1000;
constexpr qint64 msPerDay = 24 * 60 * msPerMinute;
constexpr qint64 unixEpochJulianDay = 2440588; // 1970-01-01, a Thursday
constexpr int unixEpochWeekday = 4;
// Far beyond any schedule, near enough that milliseconds since 1970 cannot overflow.
constexpr qint64 maxDaysFromEpoch = 100'000'000;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int offsetMsAt(const QTimeZone& zone, qint64 utcMs)
{
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC)) * 1000;
}

bool listed(const std::vector<qint64>& days, qint64 day)
{
    return std::find(days.begin(), days.end(), day) != days.end();
}

// The first start `pick` takes from the readings of the window's start time on a listed day, the days from the
// local date of `after` on: eight of them (today and the same weekday a week on), and a week past each day
// for which `pick` asks for a week more. The wall-clock time on each day, not a count of minutes from
// midnight: on the day of a clock change the two differ by the change.
template <typename Pick>
std::optional<QDateTime> firstStart(const std::vector<qint64>& days, const TimeWindow& window, const QDateTime& after,
                                    const QTimeZone& zone, Pick pick)
{
    constexpr int daysToSearch = 8;
    if (days.empty() || !after.isValid())
        return std::nullopt;
    const QDate today = after.toTimeZone(zone).date();
    const qint64 startMinute = window.isAllDay() ? 0 : window.startMin;
    int searched = daysToSearch;
    for (int offset = 0; offset < searched; ++offset) {
        const QDate day = today.addDays(offset);
        if (!day.isValid() || !listed(days, day.dayOfWeek() % 7))
            continue;
        bool weekMore = false;
        if (const std::optional<QDateTime> start = pick(localTimeInstants(day, startMinute, zone), weekMore))
            return start;
        if (weekMore)
            searched = std::max(searched, offset + daysToSearch);
    }
    return std::nullopt;
}

} // namespace

// The zone's offset is applied by hand: converting a QDateTime into the zone costs about twice as much,
// and the resolver splits thousands of moments per call.
LocalMoment LocalMoment::of(const QDateTime& moment, const QTimeZone& zone)
{
    if (!moment.isValid())
        return {};
    const qint64 utcMs = moment.toMSecsSinceEpoch();
    const qint64 localMs = utcMs + qint64(zone.offsetFromUtc(moment)) * 1000;
    const qint64 day = floorDiv(localMs, msPerDay);
    LocalMoment local;
    local.weekday = int(((day + unixEpochWeekday) % 7 + 7) % 7);
    local.minuteOfDay = (localMs - day * msPerDay) / msPerMinute;
    return local;
}

bool weeklyWindowActive(const std::vector<qint64>& days, const TimeWindow& window, LocalMoment moment)
{
    if (window.contains(moment.minuteOfDay) && listed(days, moment.weekday))
        return true;
    if (window.isOvernight() && moment.minuteOfDay < window.endMin)
        return listed(days, (moment.weekday + 6) % 7);
    return false;
}

std::optional<WindowOccurrence> weeklyOccurrenceAt(const std::vector<qint64>& days, const TimeWindow& window,
                                                   const QDateTime& moment, const QTimeZone& zone)
{
    const LocalMoment local = LocalMoment::of(moment, zone);
    if (!moment.isValid() || !weeklyWindowActive(days, window, local))
        return std::nullopt;
    const QDate today = moment.toTimeZone(zone).date();
    WindowOccurrence occurrence;
    QDate endDate = today;
    qint64 endMinute = window.endMin;
    if (window.isAllDay()) {
        occurrence.date = today;
        endDate = today.addDays(1);
        endMinute = 0;
    } else if (window.isOvernight() && local.minuteOfDay < window.endMin) {
        occurrence.date = today.addDays(-1);
    } else {
        occurrence.date = today;
        if (window.isOvernight())
            endDate = today.addDays(1);
    }
    const std::vector<QDateTime> starts =
        localTimeInstants(occurrence.date, window.isAllDay() ? 0 : window.startMin, zone);
    const std::vector<QDateTime> ends = localTimeInstants(endDate, endMinute, zone);
    if (starts.empty() || ends.empty())
        return std::nullopt;
    occurrence.start = starts.front();
    occurrence.end = ends.back();
    for (const QDateTime& end : ends) {
        if (end > moment) {
            occurrence.end = end;
            break;
        }
    }
    return occurrence;
}

std::optional<QDateTime> weeklyNextStart(const std::vector<qint64>& days, const TimeWindow& window,
                                         const QDateTime& after, const QTimeZone& zone)
{
    return firstStart(days, window, after, zone, [&](const std::vector<QDateTime>& instants, bool&) {
        for (const QDateTime& start : instants) {
            if (start > after)
                return std::optional(start);
        }
        return std::optional<QDateTime>();
    });
}

std::optional<QDateTime> weeklyNextOccurrenceStart(const std::vector<qint64>& days, const TimeWindow& window,
                                                   const QDateTime& after, const QTimeZone& zone)
{
    return firstStart(days, window, after, zone, [&](const std::vector<QDateTime>& instants, bool& weekMore) {
        if (instants.empty() || instants.front() <= after)
            return std::optional<QDateTime>();
        // Where the clock jumps past the whole window, the clock never reads a minute of it; the same
        // weekday a week on is then looked at too.
        const QDateTime start = instants.front();
        if (weeklyWindowActive(days, window, LocalMoment::of(start, zone)))
            return std::optional(start);
        weekMore = true;
        return std::optional<QDateTime>();
    });
}

std::vector<QDateTime> localTimeInstants(QDate date, qint64 minuteOfDay, const QTimeZone& zone)
{
    if (!date.isValid())
        return {};
    const qint64 extraDays = floorDiv(minuteOfDay, ScheduleConstants::minutesPerDay);
    const qint64 minute = minuteOfDay - extraDays * ScheduleConstants::minutesPerDay;
    const qint64 epochDay = date.toJulianDay() - unixEpochJulianDay;
    if (epochDay < -maxDaysFromEpoch || epochDay > maxDaysFromEpoch || extraDays < -maxDaysFromEpoch ||
        extraDays > maxDaysFromEpoch)
        return {};
    // The wall-clock reading as if it were UTC; each offset the zone uses near it gives one candidate.
    const qint64 wallMs = (epochDay + extraDays) * msPerDay + minute * msPerMinute;
    const int before = offsetMsAt(zone, wallMs - msPerDay);
    const int after = offsetMsAt(zone, wallMs + msPerDay);
    if (before == after) // no clock change near: the usual case
        return {QDateTime::fromMSecsSinceEpoch(wallMs - before, zone)};
    const int offsets[] = {before, offsetMsAt(zone, wallMs), after};
    std::vector<qint64> instants;
    for (const int offset : offsets) {
        const qint64 utcMs = wallMs - offset;
        if (offsetMsAt(zone, utcMs) == offset && !listed(instants, utcMs))
            instants.push_back(utcMs);
    }
    std::sort(instants.begin(), instants.end());

    std::vector<QDateTime> result;
    if (instants.empty()) {
        // Skipped by a clock change: the change itself is the first moment the clock reads later.
        const auto [lowest, highest] = std::minmax({offsets[0], offsets[1], offsets[2]});
        const QTimeZone::OffsetData change =
            zone.nextTransition(QDateTime::fromMSecsSinceEpoch(wallMs - highest, Qt::UTC));
        const qint64 fallback = wallMs - lowest;
        const bool found = change.atUtc.isValid() && change.atUtc.toMSecsSinceEpoch() <= fallback;
        result.push_back(QDateTime::fromMSecsSinceEpoch(found ? change.atUtc.toMSecsSinceEpoch() : fallback, zone));
        return result;
    }
    for (const qint64 utcMs : instants)
        result.push_back(QDateTime::fromMSecsSinceEpoch(utcMs, zone));
    return result;
}

} // namespace tolvane
