#pragma once

#include <chrono>
#include <cstddef>
#include <unordered_map>

#include <QtGlobal>

namespace tolvane {

// The uids the daemon's peer check refused a moment ago. Each check reads the user and group databases
// (dozens of file opens), and any local user may connect in a loop; a remembered refusal costs a lookup in
// memory instead. A refusal is kept for a short while only and is not renewed by further connections, so a
// user who has just been made an administrator waits at most that long. Holds at most `capacity` uids.
class RefusedPeers {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds memory{5};
    static constexpr std::size_t capacity = 1024;

    bool remembers(qint64 uid, Clock::time_point now) const;
    void remember(qint64 uid, Clock::time_point now);

private:
    void makeRoom(Clock::time_point now);

    // When each refusal was made.
    std::unordered_map<qint64, Clock::time_point> m_refusedAt;
};

} // namespace tolvane
