#pragma once

#include <chrono>
#include <map>
#include <optional>

#include <QString>

namespace tolvane {

// Keeps the daemon's refusal lines bounded: any local user can connect as often as they like, and a
// line per refused connection would let them fill root's disk. Each uid gets at most one line per
// interval; that line carries the number of refusals since the one before it.
class RefusalThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds interval{60};

    // Counts one refusal of the uid; the detail of the line to log now, or none while the uid's last
    // line is younger than the interval.
    std::optional<QString> refused(qint64 uid, Clock::time_point now);

private:
    struct Record {
        Clock::time_point loggedAt;
        qint64 unlogged = 0;
    };

    void forgetQuiet(Clock::time_point now);

    std::map<qint64, Record> m_records;
};

} // namespace tolvane
