/*
 * Checks the texts shown for seconds, minutes, ranges and moments, and the parser for typed times.
 * Most tests run a table of inputs and expected results; one chains parseMinutes into minutes, so
 * that a typed text is seen as it would be shown again. Parsed minutes may lie outside a day: the
 * parser lets them through and the display wraps them.
 */
#include "model/format.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(Format, Clock)
{
    // Negative seconds show as zero. Hours are not wrapped at 24 and may grow to three digits:
    // 360000 / 3600 = 100.
    const std::pair<qint64, const char*> cases[] = {
        {-5, "00:00:00"},   {0, "00:00:00"},     {59, "00:00:59"},      {3599, "00:59:59"},
        {3600, "01:00:00"}, {90000, "25:00:00"}, {360000, "100:00:00"},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(Format::clock(seconds), QString::fromLatin1(expected)) << seconds;
}

TEST(Format, MinutesWrapIntoTheDay)
{
    // The remainder by 1440 is brought into 0 to 1439, also for negatives: -1441 leaves -1, and -1
    // + 1440 = 1439, which is 23:59.
    const std::pair<qint64, const char*> cases[] = {
        {0, "00:00"},    {900, "15:00"}, {1439, "23:59"},  {1440, "00:00"},
        {1500, "01:00"}, {-60, "23:00"}, {-1441, "23:59"}, {std::numeric_limits<qint64>::min(), "05:52"},
    };
    for (const auto& [minute, expected] : cases)
        EXPECT_EQ(Format::minutes(minute), QString::fromLatin1(expected)) << minute;
}

TEST(Format, ParseMinutes)
{
    // A side of the colon must be an optional sign and ASCII digits; otherwise it counts as 0, so
    // " 9:30" gives 30. Hours too long for 64 bits count as 0 too. A sign on the hours does not
    // reach the minutes: "-1:30" is -60 + 30 = -30.
    const std::pair<const char*, qint64> cases[] = {
        {"09:30", 570},
        {"9", 540},
        {"9:", 540},
        {":45", 45},
        {"", 0},
        {"abc", 0},
        {"25:99", 1599},
        {"-1:30", -30},
        {"+2:05", 125},
        {" 9:30", 30},
        {"9:30:59", 570},
        {"99999999999999999999:10", 10},
        {"9: 30", 540},
        {"+:5", 5},
        // Three or four digits alone are hours and minutes typed without the colon.
        {"0900", 540},
        {"930", 570},
        {"2359", 1439},
        {"0000", 0},
        {"2599", 1599},
        {"100", 60},
        // Anything more or less stays hours: fewer digits, more digits, a sign, a blank.
        {"7", 420},
        {"12", 720},
        {"09000", 540000},
        {"+930", 55800},
        {"-930", -55800},
        {"930 ", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Format::parseMinutes(QString::fromLatin1(text)), expected) << text;
    EXPECT_EQ(Format::parseMinutes(QStringLiteral("9：30")), 0); // a full-width colon is no separator
    EXPECT_EQ(Format::parseMinutes(QStringLiteral("٩:30")), 30); // only ASCII digits count
    // Eighteen-digit hours overflow the product: the value saturates instead of wrapping.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    // 153722867280912930 x 60 is 9223372036854775800, seven below the upper limit: with :07 the
    // sum just fits, with :08 it saturates. The long negative minutes are added exactly and leave
    // -7.
    const std::pair<const char*, qint64> huge[] = {
        {"999999999999999999:59", most},
        {"-999999999999999999:59", least},
        {"153722867280912930:07", most}, // exactly the limit
        {"153722867280912930:08", most}, // 60 x hours fits, adding the minutes does not
        {"153722867280912930:-9223372036854775807", -7},
        {"-153722867280912930:-9", least},
    };
    for (const auto& [text, expected] : huge)
        EXPECT_EQ(Format::parseMinutes(QString::fromLatin1(text)), expected) << text;
    EXPECT_EQ(Format::parseMinutes(QStringLiteral("٠٩٠٠")), 0); // only ASCII digits make a compact time
}

// What a time field shows again after a parse.
TEST(Format, ParsedTimesShownAgain)
{
    // "1440" has four digits and is read as 14:40, not as 1440 minutes, which would show 00:00.
    const std::pair<const char*, const char*> cases[] = {
        {"25:99", "02:39"}, {"-1:00", "23:00"}, {"7", "07:00"},    {"9", "09:00"},
        {"0900", "09:00"},  {"930", "09:30"},   {"2599", "02:39"}, {"1440", "14:40"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Format::minutes(Format::parseMinutes(QString::fromLatin1(text))), QString::fromLatin1(expected))
            << text;
}

TEST(Format, Range)
{
    // The raw values are compared before wrapping: 60 is below 1500, so the next-day mark appears
    // though both ends show 01:00, while 0 to 1440 has none. Equal values show a single time.
    const std::tuple<qint64, qint64, QString> cases[] = {
        {900, 1020, QStringLiteral("15:00 – 17:00")},
        {1320, 120, QStringLiteral("22:00 – 次日 02:00")},
        {480, 480, QStringLiteral("08:00")},
        {0, 1440, QStringLiteral("00:00 – 00:00")},
        {1500, 60, QStringLiteral("01:00 – 次日 01:00")},
    };
    for (const auto& [start, end, expected] : cases)
        EXPECT_EQ(Format::range(start, end), expected) << start << " " << end;
}

TEST(Format, HoursAndMinutes)
{
    // Hours appear from 60 minutes on, and a rest of zero minutes is left out. A negative value
    // stays in minutes.
    const std::pair<qint64, QString> cases[] = {
        {0, QStringLiteral("0 分钟")},     {45, QStringLiteral("45 分钟")},      {59, QStringLiteral("59 分钟")},
        {60, QStringLiteral("1 小时")},    {90, QStringLiteral("1 小时 30 分")}, {125, QStringLiteral("2 小时 5 分")},
        {1440, QStringLiteral("24 小时")}, {-5, QStringLiteral("-5 分钟")},
    };
    for (const auto& [minutes, expected] : cases)
        EXPECT_EQ(Format::hoursAndMinutes(minutes), expected) << minutes;
}

TEST(Format, TimeOfDayInTheGivenZone)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // The 30 seconds are dropped, not rounded up.
    const QDateTime moment(QDate(2026, 7, 1), QTime(5, 5, 30), QTimeZone::utc()); // 07:05 in summer time
    EXPECT_EQ(Format::timeOfDay(moment, berlin), QStringLiteral("07:05"));
    EXPECT_EQ(Format::timeOfDay(moment, QTimeZone::utc()), QStringLiteral("05:05"));
}
