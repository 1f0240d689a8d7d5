#pragma once

#include "base/size_limits.h"
#include "model/stat_event.h"

#include <QtGlobal>

namespace tolvane::StatsConstants {

// Capacity of a statistics log: only the newest events stay.
inline constexpr qint64 maxEvents = 2000;
inline constexpr qint64 maxFileBytes = SizeLimits::statsFileBytes;
// What the statistics summary asks the log for.
inline constexpr qint64 defaultReportDays = 7;
inline constexpr qint64 defaultTopLimit = 5;
// Longest duration one event can carry, in seconds, and the same in milliseconds.
inline constexpr double maxDuration = 86400;
inline constexpr qint64 maxDurationMs = 86'400'000;
// Longest name, host or reason kept, in user-perceived characters.
inline constexpr qint64 maxDetailLength = 200;
// And in UTF-16 units: a character may carry any number of combining marks. A full log of block reports,
// each with a host and an address of control characters (six bytes a unit in the file), and the dropped
// names beside them stay within the statistics file.
inline constexpr qint64 maxDetailUnits = 2 * maxDetailLength;
static_assert(maxEvents * (2 * maxDetailUnits * 6 + 1024) + 2 * 500 * (maxDetailUnits * 6 + 256) <= maxFileBytes);

// Events whose duration adds to the focus time.
constexpr bool isDurationEvent(StatEvent event)
{
    return event == StatEvent::SessionEnd || event == StatEvent::ScheduleEnd;
}

// Events that count as blocks.
constexpr bool isBlockEvent(StatEvent event)
{
    return event == StatEvent::AppBlocked || event == StatEvent::SiteBlocked;
}

} // namespace tolvane::StatsConstants
