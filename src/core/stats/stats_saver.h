#pragma once

#include "base/timer_source.h"

#include <chrono>
#include <memory>

#include <QString>

namespace tolvane {

class StatsLog;

// Writes the statistics file shortly after the log changed, so the events recorded since survive a crash
// or a kill, always as one whole file. The first change arms the write and later ones join it, so a
// stream of events cannot put it off. A failed write is not reported: the next change tries again. Used
// on the main thread only.
class StatsSaver {
public:
    static constexpr std::chrono::milliseconds delay{1000};

    StatsSaver(const StatsLog& log, QString path, TimerSource& timers);

    void changed();
    // Writes now, which takes any pending write with it.
    void save();
    bool isPending() const { return m_timer->isActive(); }

private:
    const StatsLog& m_log;
    QString m_path;
    std::unique_ptr<Timer> m_timer;
};

} // namespace tolvane
