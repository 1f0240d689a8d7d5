#pragma once

#include <array>

#include <QString>
#include <QStringList>

namespace tolvane::ScheduleConstants {

inline constexpr qint64 minutesPerDay = 1440;
inline constexpr std::array<int, 5> weekdays{1, 2, 3, 4, 5}; // Monday to Friday; 0 is Sunday
inline constexpr std::array<int, 2> weekend{0, 6};
// "周日" ... "周六", indexed by weekday number.
const QStringList& dayNames();

} // namespace tolvane::ScheduleConstants
