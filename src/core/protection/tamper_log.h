#pragma once

#include "base/clock_sources.h"
#include "protection/tamper_event.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace tolvane {

// The newest tamper events of this run, in memory only. Recorded from the engine's queue, the process
// monitor's queue and the main thread, so one lock guards the list.
class TamperLog {
public:
    static constexpr std::size_t maxEvents = 50;

    explicit TamperLog(WallClock now = systemWallClock);

    TamperEvent record(TamperType type, std::optional<QString> detail = std::nullopt);
    // Newest first.
    std::vector<TamperEvent> recent() const;
    std::size_t count() const;
    std::size_t count(TamperType type) const;
    std::optional<TamperEvent> last() const;
    void clear();
    // Types without events are absent.
    std::map<TamperType, std::size_t> summary() const;

private:
    const WallClock m_now;
    mutable std::mutex m_lock;
    std::deque<TamperEvent> m_events;
};

} // namespace tolvane
