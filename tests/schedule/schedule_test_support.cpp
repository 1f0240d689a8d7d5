/*
 * Builds the fixed date-times that the schedule tests compare and prints them, and QString values,
 * in readable form when an expectation fails.
 */
#include "schedule/schedule_test_support.h"

namespace tolvane::test {

const QTimeZone& berlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

QDateTime berlinTime(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), berlin());
}

QDateTime utcTime(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

QDateTime weekTime(int weekday, int hour, int minute, int second)
{
    // Sunday closes this week instead of opening it: weekday 1 gives 2 March, 6 gives 7 March, and
    // 0 gives 8 March.
    const int day = weekday == 0 ? 8 : 1 + weekday;
    return berlinTime(2026, 3, day, hour, minute, second);
}

} // namespace tolvane::test

void PrintTo(const QDateTime& moment, std::ostream* out)
{
    *out << (moment.isValid() ? moment.toString(Qt::ISODate).toStdString() : std::string("(invalid)"));
}

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
