#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace tolvane::Format {

// Countdown "HH:MM:SS" of max(0, seconds); hours are not wrapped at 24.
QString clock(qint64 seconds);
// "HH:MM" of any minute value wrapped into the day.
QString minutes(qint64 minute);
// Hours and minutes of a typed "H:MM", or of "HMM" / "HHMM" without the colon; pieces that are not plain
// integers count as 0.
qint64 parseMinutes(const QString& text);
// "15:00 – 17:00", "22:00 – 次日 02:00", or the start alone when both are equal.
QString range(qint64 startMin, qint64 endMin);
// "45 分钟", "2 小时", "1 小时 30 分".
QString hoursAndMinutes(qint64 minutes);
// "HH:MM" of a moment in the given time zone.
QString timeOfDay(const QDateTime& moment, const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace tolvane::Format
