/*
 * Tests the conversion between absolute moments and the local clock, in both directions.
 * LocalMoment::of() turns a moment into a weekday and a minute of the day, and localTimeInstants()
 * finds the moments at which a local time occurs on a date. Berlin's 2026 clock changes supply the
 * hard cases: an hour that is skipped on 29 March and one that is shown twice on 25 October.
 */
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "schedule/local_calendar.h"
#include "schedule/schedule_test_support.h"

namespace tolvane {
namespace {

using test::berlin;
using test::berlinTime;
using test::utcTime;

TEST(LocalCalendarTest, LocalMoment)
{
    // Weekdays count from Sunday as 0, and seconds are dropped: Monday 09:30:59 gives {1, 570}. An
    // invalid moment gives {0, 0}, which looks the same as midnight on a Sunday.
    const struct {
        QDateTime moment;
        LocalMoment expected;
    } cases[] = {
        {berlinTime(2026, 3, 2, 9, 30, 59), {1, 9 * 60 + 30}},
        {utcTime(2026, 3, 8, 23, 30), {1, 30}},    // already Monday in Berlin
        {utcTime(2026, 3, 29, 1, 0), {0, 3 * 60}}, // the first moment of summer time
        {utcTime(2026, 3, 29, 0, 59, 59), {0, 60 + 59}},
        {utcTime(2026, 10, 25, 0, 30), {0, 2 * 60 + 30}}, // 02:30 the first time
        {utcTime(2026, 10, 25, 1, 30), {0, 2 * 60 + 30}}, // and the second
        {berlinTime(1969, 12, 31, 23, 59), {3, 23 * 60 + 59}},
        {berlinTime(1900, 1, 1, 0, 0), {1, 0}},
        {QDateTime(), {0, 0}},
    };
    for (const auto& c : cases) {
        const LocalMoment local = LocalMoment::of(c.moment, berlin());
        EXPECT_EQ(local.weekday, c.expected.weekday) << c.moment.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(local.minuteOfDay, c.expected.minuteOfDay) << c.moment.toString(Qt::ISODate).toStdString();
    }
}

TEST(LocalCalendarTest, LocalTimeInstants)
{
    // The result is a list because a local time can occur once, twice or, for unusable input, not
    // at all. Minutes are read off the clock face, not counted from midnight: 540 on 29 March is
    // 09:00 summer time, 07:00 UTC, though just eight hours have passed. Minutes outside the day
    // move the date, so 1440 + 540 on 28 March gives that same moment.
    const struct {
        const char* name;
        QDate date;
        qint64 minute;
        std::vector<QDateTime> expected;
    } cases[] = {
        {"an ordinary day", QDate(2026, 3, 2), 9 * 60, {berlinTime(2026, 3, 2, 9, 0)}},
        {"midnight", QDate(2026, 3, 29), 0, {berlinTime(2026, 3, 29, 0, 0)}},
        {"skipped: when the clock jumps", QDate(2026, 3, 29), 2 * 60 + 30, {utcTime(2026, 3, 29, 1, 0)}},
        {"just after the jump", QDate(2026, 3, 29), 3 * 60, {utcTime(2026, 3, 29, 1, 0)}},
        {"on the day, after the jump", QDate(2026, 3, 29), 9 * 60, {utcTime(2026, 3, 29, 7, 0)}},
        {"shown twice", QDate(2026, 10, 25), 2 * 60 + 30, {utcTime(2026, 10, 25, 0, 30), utcTime(2026, 10, 25, 1, 30)}},
        {"on the day, after going back", QDate(2026, 10, 25), 9 * 60, {utcTime(2026, 10, 25, 8, 0)}},
        {"beyond the day", QDate(2026, 3, 28), 1440 + 9 * 60, {utcTime(2026, 3, 29, 7, 0)}},
        {"before the day", QDate(2026, 3, 30), -15 * 60, {utcTime(2026, 3, 29, 7, 0)}},
        {"no date", QDate(), 0, {}},
        {"far beyond any calendar", QDate(2026, 3, 2), std::numeric_limits<qint64>::max(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(localTimeInstants(c.date, c.minute, berlin()), c.expected);
    }
    const QTimeZone utc(QByteArrayLiteral("UTC"));
    // UTC has no clock changes, so 02:30, skipped in Berlin on this date, is an ordinary time
    // here.
    EXPECT_EQ(localTimeInstants(QDate(2026, 3, 29), 150, utc), std::vector<QDateTime>{utcTime(2026, 3, 29, 2, 30)});
}

} // namespace
} // namespace tolvane
