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

// The moments at which the local clock of `zone` shows `minuteOfDay` on `date`, earliest first: one
// usually, two when the clock is set back over that time. When the clock skips that time, the moment it
// skips forward is the one given, as that is when a schedule from that time takes effect. A minute
// outside 0...1439 counts from the start of `date` into the days around it.
std::vector<QDateTime> localTimeInstants(QDate date, qint64 minuteOfDay, const QTimeZone& zone);

} // namespace tolvane
