#pragma once

#include "base/timer_source.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

namespace tolvane {

class Log;
class StatsLog;

// Writes the statistics file shortly after the log changed, so the events recorded since survive a crash
// or a kill, always as one whole file. The first change arms the write and later ones join it, so a
// stream of events cannot put it off. A failed write is logged (each distinct error once, and again
// after a write succeeded in between) and tried again at the next change. Used on the main thread only.
class StatsSaver {
public:
    static constexpr std::chrono::milliseconds delay{1000};

    StatsSaver(const StatsLog& stats, QString path, TimerSource& timers, Log* log = nullptr);

    void changed();
    // Writes now, which takes any pending write with it; the error text on failure.
    std::optional<QString> save();
    // The last write, at the quit: a failure is logged whatever was logged before, as what was counted
    // since the last write that succeeded is lost with it.
    void saveAtQuit();
    bool isPending() const { return m_timer->isActive(); }

    // Called after each write that succeeded: the file then holds all that was counted.
    std::function<void()> onSaved;

private:
    const StatsLog& m_stats;
    QString m_path;
    std::unique_ptr<Timer> m_timer;
    Log* m_log;
    std::optional<QString> m_lastError;
};

} // namespace tolvane
