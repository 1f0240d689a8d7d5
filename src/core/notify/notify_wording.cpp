/*
 * Builds the title and body of a notice from an event and its text payload. describe() picks the
 * translation keys for the event, reads the payload through helpers that give no value for missing
 * or malformed text, and falls back to a body without that detail. Session lengths pass through
 * formatDuration(), which chooses the phrase by size. Nothing is stored between calls.
 */
#include "notify/notify_wording.h"

#include "base/text.h"

#include <cmath>
#include <limits>

namespace tolvane::NotifyWording {
namespace {

// Keeps a missing key apart from an empty text, which describe() relies on when it chooses between
// host and name.
std::optional<QString> valueOf(const NotifyPayload& payload, const char* key)
{
    const auto it = payload.find(QString::fromLatin1(key));
    if (it == payload.end())
        return std::nullopt;
    return it->second;
}

std::optional<QString> withoutFormatCharactersOf(const std::optional<QString>& text)
{
    // No value stays no value, so the caller needs a single test after filtering.
    return text ? std::optional<QString>(withoutFormatCharacters(*text)) : std::nullopt;
}

// A whole decimal number: an optional sign and digits, nothing else.
std::optional<qint64> parseDecimal(const QString& text)
{
    // Skips one sign. Empty text and a lone "+" both end at the next test, as no digit follows.
    qsizetype start = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    // The digits are checked by hand because toLongLong() also accepts surrounding blanks.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // Can still fail on overflow: 9223372036854775808 is all digits but one above the largest
    // qint64, and gives no value.
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> parseNumber(const QString& text)
{
    if (text.isEmpty() || text.trimmed().size() != text.size())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString number(qint64 value)
{
    return QString::number(value);
}

// A reason is the body as it was handed in, in every language; only a notice without one takes the table's.
QString bodyOrFallback(const NotifyPayload& payload, const Translator& t, const char* fallbackKey)
{
    const QString reason = valueOf(payload, "reason").value_or(QString());
    return reason.isEmpty() ? t(QString::fromLatin1(fallbackKey)) : reason;
}

} // namespace

// Rounds to whole minutes first and derives every larger unit from that count. 29,999 ms rounds to
// 0 and reads as under a minute, 30,000 ms rounds to 1, and 3,570,000 ms (59.5 minutes) becomes 60
// and so one hour.
QString formatDuration(double milliseconds, const Translator& t)
{
    // NaN and infinity have to leave here, since neither can be converted to an integer below.
    if (!std::isfinite(milliseconds) || milliseconds <= 0)
        return t(QStringLiteral("duration.zero"));
    // Beyond the 64-bit range of minutes the phrase stays at the largest count.
    const double rounded = std::round(milliseconds / 60000.0);
    // Converting a double outside the range of qint64 is undefined. The bound lies just under
    // 2^63, about 9.22e18, so the cast only sees values that fit.
    const qint64 m = rounded >= 9.2e18 ? std::numeric_limits<qint64>::max() : static_cast<qint64>(rounded);
    if (m < 1)
        return t(QStringLiteral("duration.underMinute"));
    if (m < 60)
        return t(QStringLiteral("duration.minutes"), {{QStringLiteral("count"), number(m)}});
    // 5,400,000 ms is 90 minutes, hence 1 hour and a rest of 30.
    const qint64 h = m / 60;
    const qint64 rest = m % 60;
    if (h < 24) {
        if (rest > 0)
            return t(QStringLiteral("duration.hoursMinutes"),
                     {{QStringLiteral("hours"), number(h)}, {QStringLiteral("minutes"), number(rest)}});
        return t(QStringLiteral("duration.hours"), {{QStringLiteral("count"), number(h)}});
    }
    // From one day on, the minutes left over are dropped: 1,530 minutes are 25 hours and 30
    // minutes, shown as 1 day and 1 hour.
    const qint64 d = h / 24;
    const qint64 restHours = h % 24;
    if (restHours > 0)
        return t(QStringLiteral("duration.daysHours"),
                 {{QStringLiteral("days"), number(d)}, {QStringLiteral("hours"), number(restHours)}});
    return t(QStringLiteral("duration.days"), {{QStringLiteral("count"), number(d)}});
}

std::optional<NotifyMessage> describe(NotifyEvent event, const NotifyPayload& payload, const Translator& t)
{
    switch (event) {
    case NotifyEvent::SessionStart: {
        // An optional without a value is unequal to any string, so a missing mode takes the exit
        // wording, as does any text other than "frozen".
        const QString mode = valueOf(payload, "mode") == QStringLiteral("frozen")
                                 ? t(QStringLiteral("notify.mode.frozen"))
                                 : t(QStringLiteral("notify.mode.exit"));
        // The minutes go into the phrase as the text handed in, without being parsed as a number.
        const std::optional<QString> minutes = valueOf(payload, "minutes");
        const QString body =
            minutes && !minutes->isEmpty()
                ? t(QStringLiteral("notify.sessionStart.body"),
                    {{QStringLiteral("mode"), mode}, {QStringLiteral("minutes"), *minutes}})
                : t(QStringLiteral("notify.sessionStart.bodyNoDuration"), {{QStringLiteral("mode"), mode}});
        return NotifyMessage{t(QStringLiteral("notify.sessionStart.title")), body};
    }
    case NotifyEvent::SessionEnd: {
        const std::optional<QString> text = valueOf(payload, "durationMs");
        // Missing, malformed, zero and negative durations, and NaN, which is not greater than 0,
        // all lead to the body without a duration.
        const std::optional<double> duration = text ? parseNumber(*text) : std::nullopt;
        const QString body = duration && *duration > 0 ? t(QStringLiteral("notify.sessionEnd.body"),
                                                           {{QStringLiteral("duration"), formatDuration(*duration, t)}})
                                                       : t(QStringLiteral("notify.sessionEnd.bodyNoDuration"));
        return NotifyMessage{t(QStringLiteral("notify.sessionEnd.title")), body};
    }
    case NotifyEvent::Blocked: {
        // A host given, even empty, wins over the name.
        const std::optional<QString> host = valueOf(payload, "host");
        // Filtering comes before the test for emptiness, so a name with nothing left after it
        // gives no notice. An empty host does the same, even when a name is present.
        const std::optional<QString> what = withoutFormatCharactersOf(host ? host : valueOf(payload, "name"));
        if (!what || what->isEmpty())
            return std::nullopt;
        const std::optional<QString> suppressedText = valueOf(payload, "suppressed");
        // Unreadable text counts as 0. Zero and negative counts take the plain body, so the "0"
        // that Notifier sets when nothing was held back is not shown.
        const qint64 count = suppressedText ? parseDecimal(*suppressedText).value_or(0) : 0;
        const QString body = count > 0 ? t(QStringLiteral("notify.blocked.bodyWithSuppressed"),
                                           {{QStringLiteral("what"), *what}, {QStringLiteral("count"), number(count)}})
                                       : t(QStringLiteral("notify.blocked.body"), {{QStringLiteral("what"), *what}});
        return NotifyMessage{t(QStringLiteral("notify.blocked.title")), body};
    }
    case NotifyEvent::Tamper:
        return NotifyMessage{t(QStringLiteral("notify.tamper.title")),
                             bodyOrFallback(payload, t, "notify.tamper.bodyNoReason")};
    case NotifyEvent::UnlockFailed:
        return NotifyMessage{t(QStringLiteral("notify.unlockFailed.title")),
                             bodyOrFallback(payload, t, "notify.unlockFailed.bodyNoReason")};
    }
    // Reached only for an event value outside the enumerators, as every case above returns.
    return std::nullopt;
}

} // namespace tolvane::NotifyWording
