#include "helperlink/refusal_throttle.h"

namespace tolvane {

std::optional<QString> RefusalThrottle::refused(qint64 uid, Clock::time_point now)
{
    forgetQuiet(now);
    const QString name = QStringLiteral("uid ") + QString::number(uid);
    const auto found = m_records.find(uid);
    if (found == m_records.end()) {
        m_records.emplace(uid, Record{now, 0});
        return name;
    }
    Record& record = found->second;
    ++record.unlogged;
    if (now - record.loggedAt < interval)
        return std::nullopt;
    const qint64 count = std::exchange(record.unlogged, 0);
    record.loggedAt = now;
    return name + QStringLiteral(", %1 refused since the last line").arg(count);
}

void RefusalThrottle::forgetQuiet(Clock::time_point now)
{
    // A uid whose interval passed without a further refusal starts afresh; so the map holds only the uids
    // refused within the last interval.
    std::erase_if(m_records, [now](const auto& entry) {
        return entry.second.unlogged == 0 && now - entry.second.loggedAt >= interval;
    });
}

} // namespace tolvane
