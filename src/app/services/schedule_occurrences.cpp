#include "services/schedule_occurrences.h"

#include "base/atomic_file.h"
#include "base/json_writer.h"
#include "log/log.h"
#include "model/focus_schedule.h"

#include <algorithm>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolvane {
namespace {

constexpr qint64 occurrencesMaxBytes = 1024 * 1024;

QString dateText(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

QString momentText(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

QDate dateOf(const QJsonValue& value)
{
    return QDate::fromString(value.toString(), Qt::ISODate);
}

QDateTime momentOf(const QJsonValue& value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

// Seconds of a boot clock: never negative, and far below where a number stops being whole to the
// millisecond.
std::optional<double> bootReadingOf(const QJsonValue& value)
{
    constexpr double latest = 1e12;
    if (!value.isDouble() || !(value.toDouble() >= 0 && value.toDouble() <= latest))
        return std::nullopt;
    return value.toDouble();
}

// The window of an occurrence, when both of its numbers are there.
std::optional<ScheduleOccurrences::Key> keyOf(const QJsonObject& object)
{
    const QJsonValue start = object.value(QStringLiteral("startMin"));
    const QJsonValue length = object.value(QStringLiteral("minutes"));
    const QDate date = dateOf(object.value(QStringLiteral("date")));
    if (!date.isValid() || !start.isDouble() || !length.isDouble())
        return std::nullopt;
    return ScheduleOccurrences::Key{date, qint64(start.toDouble()), qint64(length.toDouble())};
}

QJsonObject objectOf(const ScheduleOccurrences::Key& key)
{
    return {{QStringLiteral("date"), dateText(key.date)},
            {QStringLiteral("startMin"), key.startMinute},
            {QStringLiteral("minutes"), key.lengthMinutes}};
}

} // namespace

ScheduleOccurrences::Key ScheduleOccurrences::Key::of(const FocusSchedule& schedule, const QDate& date)
{
    const TimeWindow window = schedule.window();
    return Key{date, window.isAllDay() ? 0 : window.startMin, window.durationMinutes()};
}

ScheduleOccurrences::ScheduleOccurrences(QString path, Log* log)
    : m_path(std::move(path))
    , m_log(log)
{
    read();
}

void ScheduleOccurrences::read()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > occurrencesMaxBytes)
        return;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // The older file: the last date on which each schedule started a session, whatever its window.
    const QJsonObject dated = root.value(QStringLiteral("occurrences")).toObject();
    for (auto it = dated.begin(); it != dated.end(); ++it) {
        const QDate date = dateOf(it.value());
        if (date.isValid())
            m_claims.push_back(Claim{it.key(), Key{date, 0, 0}, true});
    }
    for (const QJsonValue& value : root.value(QStringLiteral("claimed")).toArray()) {
        const QJsonObject object = value.toObject();
        const QString id = object.value(QStringLiteral("schedule")).toString();
        const QDate date = dateOf(object.value(QStringLiteral("date")));
        if (id.isEmpty() || !date.isValid())
            continue;
        const std::optional<Key> key = keyOf(object);
        m_claims.push_back(key ? Claim{id, *key, false} : Claim{id, Key{date, 0, 0}, true});
    }
    const QJsonObject held = root.value(QStringLiteral("session")).toObject();
    const std::optional<Key> key = keyOf(held);
    Session session{
        held.value(QStringLiteral("schedule")).toString(), key.value_or(Key()),
        momentOf(held.value(QStringLiteral("startedAt"))), momentOf(held.value(QStringLiteral("end"))),
        held.value(QStringLiteral("bootId")).toString(),   bootReadingOf(held.value(QStringLiteral("bootEnd")))};
    if (key && !session.scheduleId.isEmpty() && session.startedAt.isValid() && session.end.isValid())
        m_session = session;
}

bool ScheduleOccurrences::isClaimed(const QString& scheduleId, const Key& occurrence) const
{
    return std::any_of(m_claims.begin(), m_claims.end(), [&](const Claim& claim) {
        return claim.scheduleId == scheduleId &&
               (claim.anyWindow ? claim.occurrence.date == occurrence.date : claim.occurrence == occurrence);
    });
}

void ScheduleOccurrences::holdSession(const Session& session, const QDate& today,
                                      const std::vector<FocusSchedule>& schedules)
{
    m_session = session;
    const Claim claim{session.scheduleId, session.occurrence, false};
    if (std::find(m_claims.begin(), m_claims.end(), claim) == m_claims.end())
        m_claims.push_back(claim);
    // Kept are the occurrences a clock set back can still reach, also those that now lie ahead of it.
    const QDate oldest = today.addDays(-keptDays);
    std::erase_if(m_claims, [&](const Claim& c) {
        const bool scheduleGone = std::none_of(schedules.begin(), schedules.end(),
                                               [&](const FocusSchedule& s) { return s.id == c.scheduleId; });
        return scheduleGone || c.occurrence.date < oldest;
    });
    write();
}

void ScheduleOccurrences::dropSession()
{
    if (!m_session)
        return;
    m_session.reset();
    write();
}

void ScheduleOccurrences::write() const
{
    QJsonArray claimed;
    for (const Claim& claim : m_claims) {
        QJsonObject object = claim.anyWindow ? QJsonObject{{QStringLiteral("date"), dateText(claim.occurrence.date)}}
                                             : objectOf(claim.occurrence);
        object.insert(QStringLiteral("schedule"), claim.scheduleId);
        claimed.append(object);
    }
    QJsonObject root{{QStringLiteral("claimed"), claimed}};
    if (m_session) {
        QJsonObject held = objectOf(m_session->occurrence);
        held.insert(QStringLiteral("schedule"), m_session->scheduleId);
        held.insert(QStringLiteral("startedAt"), momentText(m_session->startedAt));
        held.insert(QStringLiteral("end"), momentText(m_session->end));
        if (m_session->bootEnd) {
            held.insert(QStringLiteral("bootId"), m_session->bootId);
            held.insert(QStringLiteral("bootEnd"), *m_session->bootEnd);
        }
        root.insert(QStringLiteral("session"), held);
    }
    const QByteArray bytes = writeJson(root, JsonStyle{.pretty = true});
    const std::optional<QString> error =
        writeFileAtomically(m_path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (error && m_log)
        m_log->warn(QStringLiteral("could not save the finished schedule occurrences"), *error);
}

} // namespace tolvane
