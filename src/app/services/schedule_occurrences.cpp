#include "services/schedule_occurrences.h"

#include "base/atomic_file.h"
#include "base/json_writer.h"
#include "log/log.h"
#include "model/focus_schedule.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolvane {
namespace {

constexpr qint64 maxBytes = 1024 * 1024;

} // namespace

ScheduleOccurrences::ScheduleOccurrences(QString path, Log* log)
    : m_path(std::move(path))
    , m_log(log)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return;
    const QJsonObject claimed = QJsonDocument::fromJson(file.readAll()).object().value("occurrences").toObject();
    for (auto it = claimed.begin(); it != claimed.end(); ++it) {
        const QDate date = QDate::fromString(it.value().toString(), Qt::ISODate);
        if (date.isValid())
            m_claimed[it.key()] = date;
    }
}

bool ScheduleOccurrences::isClaimed(const QString& scheduleId, const QDate& occurrence) const
{
    const auto it = m_claimed.find(scheduleId);
    return it != m_claimed.end() && it->second == occurrence;
}

void ScheduleOccurrences::claim(const QString& scheduleId, const QDate& occurrence,
                                const std::vector<FocusSchedule>& schedules)
{
    m_claimed[scheduleId] = occurrence;
    std::erase_if(m_claimed, [&](const auto& entry) {
        return std::none_of(schedules.begin(), schedules.end(),
                            [&](const FocusSchedule& schedule) { return schedule.id == entry.first; });
    });
    QJsonObject claimed;
    for (const auto& [id, date] : m_claimed)
        claimed.insert(id, date.toString(Qt::ISODate));
    const QByteArray bytes =
        writeJson(QJsonObject{{QStringLiteral("occurrences"), claimed}}, JsonStyle{.pretty = true});
    const std::optional<QString> error =
        writeFileAtomically(m_path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (error && m_log)
        m_log->warn(QStringLiteral("could not save the finished schedule occurrences"), *error);
}

} // namespace tolvane
