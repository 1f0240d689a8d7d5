#include "schedule/occurrence_file.h"

#include "base/json_writer.h"
#include "schedule/local_calendar.h"

#include <algorithm>
#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolvane {
namespace {

constexpr qint64 minutesPerDay = 24 * 60;

// Reads the members of one object; a member that is there but not as it must be fails the object, one
// that is missing is only absent.
class Members {
public:
    explicit Members(const QJsonObject& object)
        : m_object(object)
    {
    }

    bool failed() const { return m_failed; }

    std::optional<QString> text(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            return std::nullopt;
        return accept(value.isString(), value.toString());
    }

    std::optional<QDateTime> moment(QLatin1StringView key)
    {
        const std::optional<QString> value = text(key);
        if (!value)
            return std::nullopt;
        const QDateTime moment = QDateTime::fromString(*value, Qt::ISODateWithMs);
        return accept(moment.isValid(), moment);
    }

    std::optional<QDate> date(QLatin1StringView key)
    {
        const std::optional<QString> value = text(key);
        if (!value)
            return std::nullopt;
        const QDate date = QDate::fromString(*value, Qt::ISODate);
        return accept(date.isValid(), date);
    }

    // A whole number from `lowest` to `highest`: no fraction, nothing that does not convert.
    std::optional<qint64> whole(QLatin1StringView key, qint64 lowest, qint64 highest)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            return std::nullopt;
        const double number = value.toDouble();
        const bool fits =
            value.isDouble() && number >= double(lowest) && number <= double(highest) && std::floor(number) == number;
        return accept(fits, fits ? qint64(number) : 0);
    }

    std::optional<double> bootReading(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            return std::nullopt;
        const double number = value.toDouble();
        return accept(value.isDouble() && number >= 0 && number <= OccurrenceFile::latestBootReading, number);
    }

private:
    template <typename T>
    std::optional<T> accept(bool valid, T value)
    {
        if (!valid) {
            m_failed = true;
            return std::nullopt;
        }
        return value;
    }

    const QJsonObject& m_object;
    bool m_failed = false;
};

QString momentText(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

// When the local clock of `zone` first reads `minute` (counted from the start of `date`, into the next day
// beyond 1439), or jumps over it.
std::optional<QDateTime> localMoment(const QDate& date, qint64 minute, const QTimeZone& zone)
{
    const std::vector<QDateTime> instants = localTimeInstants(date, minute, zone);
    if (instants.empty())
        return std::nullopt;
    return instants.front();
}

// The older form of an occurrence: the date it began on and its window's start and length in minutes.
struct OlderWindow {
    std::optional<QDate> date;
    std::optional<qint64> startMinute;
    std::optional<qint64> lengthMinutes;

    static OlderWindow of(Members& members)
    {
        return {members.date(QLatin1StringView("date")),
                members.whole(QLatin1StringView("startMin"), 0, minutesPerDay - 1),
                members.whole(QLatin1StringView("minutes"), 0, minutesPerDay)};
    }

    bool complete() const { return date && startMinute && lengthMinutes; }
};

std::optional<OccurrenceClaim> claimOf(const QJsonValue& value, const QTimeZone& zone)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Members members(object);
    OccurrenceClaim claim;
    const std::optional<QString> id = members.text(QLatin1StringView("schedule"));
    const std::optional<QDateTime> start = members.moment(QLatin1StringView("start"));
    const OlderWindow older = OlderWindow::of(members);
    claim.bootId = members.text(QLatin1StringView("bootId")).value_or(QString());
    claim.claimedAt = members.bootReading(QLatin1StringView("claimedAt"));
    if (members.failed() || !id || id->isEmpty())
        return std::nullopt;
    claim.scheduleId = *id;
    if (start) {
        claim.start = *start;
    } else if (older.complete()) {
        const std::optional<QDateTime> converted = localMoment(*older.date, *older.startMinute, zone);
        if (!converted)
            return std::nullopt;
        claim.start = *converted;
    } else if (older.date && !older.startMinute && !older.lengthMinutes) {
        claim.wholeDay = older.date;
    } else {
        return std::nullopt;
    }
    return claim;
}

std::optional<FollowedWindow> followedWindowOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Members members(object);
    const std::optional<qint64> start = members.whole(QLatin1StringView("startMin"), 0, minutesPerDay - 1);
    const std::optional<qint64> end = members.whole(QLatin1StringView("endMin"), 0, minutesPerDay - 1);
    const QJsonValue days = object.value(QLatin1StringView("days"));
    if (members.failed() || !start || !end || !days.isArray())
        return std::nullopt;
    std::vector<qint64> listed;
    for (const QJsonValue& day : days.toArray()) {
        const double number = day.toDouble();
        if (!day.isDouble() || number < 0 || number > 6 || std::floor(number) != number)
            return std::nullopt;
        listed.push_back(qint64(number));
    }
    return FollowedWindow::of(listed, TimeWindow(*start, *end));
}

QJsonObject followedWindowJson(const FollowedWindow& window)
{
    QJsonArray days;
    for (const int day : window.days)
        days.append(day);
    return {{QStringLiteral("days"), days},
            {QStringLiteral("startMin"), window.startMin},
            {QStringLiteral("endMin"), window.endMin}};
}

std::optional<HeldSession> sessionOf(const QJsonValue& value, const QTimeZone& zone)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Members members(object);
    HeldSession session;
    const std::optional<QString> id = members.text(QLatin1StringView("schedule"));
    const std::optional<QDateTime> start = members.moment(QLatin1StringView("start"));
    const std::optional<QDateTime> occurrenceEnd = members.moment(QLatin1StringView("occurrenceEnd"));
    const OlderWindow older = OlderWindow::of(members);
    const std::optional<QDateTime> startedAt = members.moment(QLatin1StringView("startedAt"));
    const std::optional<QDateTime> end = members.moment(QLatin1StringView("end"));
    session.bootId = members.text(QLatin1StringView("bootId")).value_or(QString());
    session.bootEnd = members.bootReading(QLatin1StringView("bootEnd"));
    const QJsonValue followed = object.value(QLatin1StringView("window"));
    if (!followed.isUndefined()) {
        session.window = followedWindowOf(followed);
        if (!session.window)
            return std::nullopt;
    }
    if (members.failed() || !id || id->isEmpty() || !startedAt || !end)
        return std::nullopt;
    session.scheduleId = *id;
    session.startedAt = *startedAt;
    session.end = *end;
    if (start && occurrenceEnd) {
        session.occurrenceStart = *start;
        session.occurrenceEnd = *occurrenceEnd;
        return session;
    }
    if (!older.complete())
        return std::nullopt;
    const std::optional<QDateTime> olderStart = localMoment(*older.date, *older.startMinute, zone);
    const std::optional<QDateTime> olderEnd = localMoment(*older.date, *older.startMinute + *older.lengthMinutes, zone);
    if (!olderStart || !olderEnd)
        return std::nullopt;
    session.occurrenceStart = *olderStart;
    session.occurrenceEnd = *olderEnd;
    return session;
}

// The oldest form: the last date on which each schedule started a session, whatever its window.
bool readDated(const QJsonValue& value, std::vector<OccurrenceClaim>& claims)
{
    if (!value.isObject())
        return false;
    const QJsonObject dated = value.toObject();
    for (auto it = dated.begin(); it != dated.end(); ++it) {
        const QDate date = QDate::fromString(it.value().toString(), Qt::ISODate);
        if (it.key().isEmpty() || !it.value().isString() || !date.isValid())
            return false;
        claims.push_back(OccurrenceClaim{it.key(), {}, date, {}, std::nullopt});
    }
    return true;
}

} // namespace

FollowedWindow FollowedWindow::of(const std::vector<qint64>& days, const TimeWindow& window)
{
    FollowedWindow followed{{}, TimeWindow::clamp(window.startMin), TimeWindow::clamp(window.endMin)};
    // A day outside the week is never met; one listed twice is met once.
    for (const qint64 day : days) {
        if (day >= 0 && day <= 6)
            followed.days.push_back(int(day));
    }
    std::sort(followed.days.begin(), followed.days.end());
    followed.days.erase(std::unique(followed.days.begin(), followed.days.end()), followed.days.end());
    return followed;
}

std::optional<OccurrenceFile> OccurrenceFile::decode(const QByteArray& bytes, const QTimeZone& zone)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    OccurrenceFile file;
    const QJsonValue dated = root.value(QLatin1StringView("occurrences"));
    if (!dated.isUndefined() && !readDated(dated, file.claims))
        return std::nullopt;
    const QJsonValue claimed = root.value(QLatin1StringView("claimed"));
    if (!claimed.isUndefined() && !claimed.isArray())
        return std::nullopt;
    for (const QJsonValue& value : claimed.toArray()) {
        std::optional<OccurrenceClaim> claim = claimOf(value, zone);
        if (!claim)
            return std::nullopt;
        file.claims.push_back(std::move(*claim));
    }
    const QJsonValue held = root.value(QLatin1StringView("session"));
    // Every form that held the running session also wrote its claims.
    file.sessionKnown = !claimed.isUndefined() || !held.isUndefined();
    if (!held.isUndefined()) {
        file.session = sessionOf(held, zone);
        if (!file.session)
            return std::nullopt;
    }
    return file;
}

QByteArray OccurrenceFile::encode() const
{
    QJsonArray claimed;
    for (const OccurrenceClaim& claim : claims) {
        QJsonObject object{{QStringLiteral("schedule"), claim.scheduleId}};
        if (claim.wholeDay)
            object.insert(QStringLiteral("date"), claim.wholeDay->toString(Qt::ISODate));
        else
            object.insert(QStringLiteral("start"), momentText(claim.start));
        if (claim.claimedAt) {
            object.insert(QStringLiteral("bootId"), claim.bootId);
            object.insert(QStringLiteral("claimedAt"), *claim.claimedAt);
        }
        claimed.append(object);
    }
    QJsonObject root{{QStringLiteral("claimed"), claimed}};
    if (session) {
        QJsonObject held{{QStringLiteral("schedule"), session->scheduleId},
                         {QStringLiteral("start"), momentText(session->occurrenceStart)},
                         {QStringLiteral("occurrenceEnd"), momentText(session->occurrenceEnd)},
                         {QStringLiteral("startedAt"), momentText(session->startedAt)},
                         {QStringLiteral("end"), momentText(session->end)}};
        if (session->bootEnd) {
            held.insert(QStringLiteral("bootId"), session->bootId);
            held.insert(QStringLiteral("bootEnd"), *session->bootEnd);
        }
        if (session->window)
            held.insert(QStringLiteral("window"), followedWindowJson(*session->window));
        root.insert(QStringLiteral("session"), held);
    }
    return writeJson(root, JsonStyle{.pretty = true});
}

} // namespace tolvane
