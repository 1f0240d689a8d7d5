/*
 * Formats times and durations as text and reads typed times back into minutes. Output goes through
 * a shared two-digit helper, except for durations in words. Parsing tries the form without a colon
 * first, then splits at colons and reads the pieces strictly, with overflow ending at the 64-bit
 * limits.
 */
#include "model/format.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tolvane::Format {
namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
}

// An optional sign and one or more ASCII digits that fit 64 bits; nothing else.
std::optional<qint64> plainInteger(QStringView piece)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) {
        negative = piece[i] == u'-';
        ++i;
    }
    if (i == piece.size())
        return std::nullopt;
    quint64 magnitude = 0;
    // A negative number may be one larger in magnitude, since the 64-bit minimum is -2^63.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        // Checked before multiplying, so magnitude * 10 + digit cannot pass the limit. With
        // magnitude 922337203685477580, a digit 8 is refused for a positive number but accepted
        // for a negative one.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // Negating while still unsigned lets a magnitude of 2^63 become the minimum without signed
    // overflow.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// Three or four ASCII digits and nothing else: a time typed without its colon.
bool isCompactTime(QStringView text)
{
    if (text.size() < 3 || text.size() > 4)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString clock(qint64 seconds)
{
    // 90061 seconds give "25:01:01", and from 100 hours on the first field grows to three digits.
    const qint64 s = std::max<qint64>(0, seconds);
    return twoDigits(s / 3600) + u':' + twoDigits((s % 3600) / 60) + u':' + twoDigits(s % 60);
}

QString minutes(qint64 minute)
{
    // The remainder of a negative number is negative, so a day is added and the remainder taken
    // again: -30 becomes 1410, "23:30".
    const qint64 m = ((minute % 1440) + 1440) % 1440;
    return twoDigits(m / 60) + u':' + twoDigits(m % 60);
}

qint64 parseMinutes(const QString& text)
{
    // "0900" is nine o'clock, not nine hundred hours; two digits or fewer stay hours ("9", "12").
    if (isCompactTime(text)) {
        // The last two digits are the minutes: "930" splits into 9 and 30 and gives 570. Neither
        // part is range-checked, so "999" gives 639.
        const qsizetype split = text.size() - 2;
        return QStringView(text).left(split).toLongLong() * 60 + QStringView(text).mid(split).toLongLong();
    }
    const QList<QStringView> pieces = QStringView(text).split(u':');
    const qint64 hours = plainInteger(pieces.value(0)).value_or(0);
    // Pieces after the second are ignored, and a missing or unreadable one counts as 0: "9" gives
    // 540.
    const qint64 mins = pieces.size() > 1 ? plainInteger(pieces.at(1)).value_or(0) : 0;
    // Eighteen-digit hours overflow the product: the value saturates at the 64-bit limits instead.
    qint64 product = 0;
    qint64 sum = 0;
    // The product's sign follows the hours, so they pick the limit; in the sum below, the minutes
    // do.
    if (__builtin_mul_overflow(hours, qint64(60), &product))
        return hours < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    if (__builtin_add_overflow(product, mins, &sum))
        return mins < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return sum;
}

QString range(qint64 startMin, qint64 endMin)
{
    if (startMin == endMin)
        return minutes(startMin);
    // An end before the start is taken as the next day: 1320 and 120 give "22:00 – 次日 02:00".
    if (startMin > endMin)
        return minutes(startMin) + QStringLiteral(" – 次日 ") + minutes(endMin);
    return minutes(startMin) + QStringLiteral(" – ") + minutes(endMin);
}

QString hoursAndMinutes(qint64 m)
{
    if (m < 60)
        return QString::number(m) + QStringLiteral(" 分钟");
    if (m % 60 == 0)
        return QString::number(m / 60) + QStringLiteral(" 小时");
    return QString::number(m / 60) + QStringLiteral(" 小时 ") + QString::number(m % 60) + QStringLiteral(" 分");
}

QString timeOfDay(const QDateTime& moment, const QTimeZone& zone)
{
    const QTime time = moment.toTimeZone(zone).time();
    // Seconds are dropped, not rounded: 09:59:59 gives "09:59".
    return twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

} // namespace tolvane::Format
