/*
 * Converts between moments and a fixed-width date-time text. The parser checks length and
 * separators first, then digits, then the calendar, and finally shifts the result to UTC.
 */
#include "base/iso_date.h"

#include <QTimeZone>

namespace tolvane {
namespace {

// Accepts ASCII digits only, with no sign or space. The caller must have made sure that from +
// count lies within the text.
std::optional<int> digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool hasAt(QStringView text, qsizetype index, char16_t c)
{
    return text[index] == QChar(c);
}

} // namespace

QString formatIsoDate(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseIsoDate(QStringView text)
{
    // 20 characters is the form ending in Z, 25 the one with an offset; this check also keeps the
    // fixed indexes below within the text.
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    if (!hasAt(text, 4, u'-') || !hasAt(text, 7, u'-') || !hasAt(text, 10, u'T') || !hasAt(text, 13, u':') ||
        !hasAt(text, 16, u':'))
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;

    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (!hasAt(text, 19, u'Z'))
            return std::nullopt;
    } else {
        const QChar sign = text[19];
        if ((sign != u'+' && sign != u'-') || !hasAt(text, 22, u':'))
            return std::nullopt;
        const auto offHours = digits(text, 20, 2);
        const auto offMinutes = digits(text, 23, 2);
        if (!offHours || !offMinutes || *offHours > 23 || *offMinutes > 59)
            return std::nullopt;
        // "-05:30" gives (5 * 3600 + 30 * 60) * -1 = -19800.
        offsetSeconds = (*offHours * 3600 + *offMinutes * 60) * (sign == u'-' ? -1 : 1);
    }

    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    // Digits alone let through 30 February, hour 24 or second 60; these are refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime asUtc(date, time, QTimeZone::utc());
    // Local time is UTC plus the offset, so the offset is taken off: 01:00:00+02:00 on 31 January
    // becomes 23:00:00Z on the 30th.
    const QDateTime moment = asUtc.addSecs(-offsetSeconds);
    // An offset can carry a date out of the years 1 to 9999, which the writer cannot give back.
    if (!moment.isValid() || moment.date().year() < 1 || moment.date().year() > 9999)
        return std::nullopt;
    return moment;
}

} // namespace tolvane
