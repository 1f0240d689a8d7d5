#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include "model/time_window.h"

namespace tolvane {

// A moment as the schedules see it: the local weekday (0 = Sunday) and the minute of the local day.
// Seconds are dropped.
struct LocalMoment {
    int weekday = 0;
    qint64 minuteOfDay = 0;

    // An invalid moment counts as Sunday, minute 0.
    static LocalMoment of(const QDateTime& moment, const QTimeZone& zone);

    bool operator==(const LocalMoment&) const = default;
};

// The test shared by rules and breaks: the window runs on the listed days and, for an overnight
// window, on into the minutes after midnight of the following day.
bool weeklyWindowActive(const std::vector<qint64>& days, const TimeWindow& window, LocalMoment moment);

// One occurrence of a weekly window: the local date on which it began, the moment it began (when the
// local clock first read its start time, or jumped over it) and the moment it ends.
struct WindowOccurrence {
    QDate date;
    QDateTime start;
    QDateTime end;

    bool operator==(const WindowOccurrence&) const = default;
};

// The occurrence that holds `moment`, when the window is active then (weeklyWindowActive). The part
// after midnight of an overnight window belongs to the occurrence of the day before; an all-day window
// ends at the next local midnight.
std::optional<WindowOccurrence> weeklyOccurrenceAt(const std::vector<qint64>& days, const TimeWindow& window,
                                                   const QDateTime& moment, const QTimeZone& zone);

// The window's next start strictly after `after`, within eight local days (today and the same weekday a
// week on): the local wall-clock start time on a listed day (midnight for an all-day window). In a
// doubled hour the first such moment after `after` counts; a start skipped by the clock is the moment
// the clock jumps. No days: none.
std::optional<QDateTime> weeklyNextStart(const std::vector<qint64>& days, const TimeWindow& window,
                                         const QDateTime& after, const QTimeZone& zone);

// The next moment strictly after `after` at which an occurrence of the window begins, within the same
// eight days (a week more past an occurrence that never begins). Each occurrence begins once, when the local clock
// first reads its start time (in a doubled hour the second reading is the same occurrence), or when the clock jumps
// over that time; an occurrence whose whole window the clock skips never begins.
std::optional<QDateTime> weeklyNextOccurrenceStart(const std::vector<qint64>& days, const TimeWindow& window,
                                                   const QDateTime& after, const QTimeZone& zone);

// The moments at which the local clock of `zone` shows `minuteOfDay` on `date`, earliest first: one
// usually, two when the clock is set back over that time. When the clock skips that time, the moment it
// skips forward is the one given, as that is when a schedule from that time takes effect. A minute
// outside 0...1439 counts from the start of `date` into the days around it.
std::vector<QDateTime> localTimeInstants(QDate date, qint64 minuteOfDay, const QTimeZone& zone);

} // namespace tolvane
