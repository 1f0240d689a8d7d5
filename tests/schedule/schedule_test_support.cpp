#include "schedule/schedule_test_support.h"

#include <utility>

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
    const int day = weekday == 0 ? 8 : 1 + weekday;
    return berlinTime(2026, 3, day, hour, minute, second);
}

ScheduleRule rule(const QString& id, const std::vector<qint64>& days, int startMin, int endMin,
                  std::optional<QString> categoryId, BlockMode mode, ProtectionLevel protection)
{
    return ScheduleRule(id, days, TimeWindow(startMin, endMin), QString(), std::move(categoryId), mode, protection);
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
