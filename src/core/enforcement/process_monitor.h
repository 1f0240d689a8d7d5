#pragma once

#include "enforcement/process_entry.h"
#include "enforcement/process_list.h"
#include "platform/process_table.h"
#include "platform/process_tracker.h"

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QStringList>
#include <QThread>

class QObject;
class QTimer;

namespace tolvane {

class Log;

// Polls the process table on its own thread while it runs and hands each matching process of this
// user to a handler, which terminates and reports it.
class ProcessMonitor {
public:
    static constexpr double defaultInterval = 0.5;

    // Asked at every tick, so changed rules take effect without a restart.
    using WatchlistProvider = std::function<QStringList()>;
    // Called on the monitor's thread with a matching process and the watched name that matched first;
    // answers whether it acted (sent the terminate signal).
    using MatchHandler = std::function<bool(const ProcessEntry&, const QString&)>;

    explicit ProcessMonitor(double interval = defaultInterval, Log* log = nullptr);
    ~ProcessMonitor();

    ProcessMonitor(const ProcessMonitor&) = delete;
    ProcessMonitor& operator=(const ProcessMonitor&) = delete;

    bool isRunning() const { return m_running; }
    // Replaces any earlier provider and handler; the first tick follows at once. Takes effect between
    // ticks; the caller waits for that.
    void start(WatchlistProvider watchlist, MatchHandler onMatch);
    void stop();

    // The current process table; empty when it cannot be read.
    std::vector<ProcessEntry> snapshot() const;

    // What the monitor matches and hands over of a process's names.
    static ProcessEntry entryOf(const ProcessTable::Names& names, qint64 pid = 0, quint64 startTime = 0);

    // Never handed over nor signalled, whatever the watch list says: pid 1, this process, the leader of
    // its session and the application's own programs (by the file they run, so only where that is known).
    static bool isSpared(const ProcessEntry& entry);

    // Sends the terminate signal and, `forceAfter` seconds later, the kill signal if the process still
    // lives. The process is pinned when the first signal is sent, so a later process that was given the
    // same pid is never touched. Refuses pids of 1 or less, this process, the leader of its session,
    // processes of other users and, when `startTime` is given, a process that started at another time.
    // Answers whether the terminate signal was sent.
    bool terminate(qint64 pid, double forceAfter = 1.0, std::optional<quint64> startTime = std::nullopt);

private:
    static bool isSparedPid(qint64 pid);
    std::optional<std::vector<ProcessTable::Row>> readTable(const ProcessTable::Filter& filter) const;
    std::optional<std::vector<ProcessTable::Row>> pollTable(const ProcessTable::Filter& filter);
    void tick();
    void onQueue(const std::function<void()>& work);

    const double m_interval;
    Log* const m_log;
    QThread m_thread;
    QObject* m_context = nullptr;

    // Touched only on the monitor's thread.
    QTimer* m_timer = nullptr;
    bool m_inFlight = false;
    WatchlistProvider m_watchlist;
    MatchHandler m_handler;
    // Processes the handler acted on, by pid and start time: each is handed over once.
    std::set<std::pair<qint64, quint64>> m_handled;
    // The processes seen at the last tick, so a tick reads only what is new or has changed.
    ProcessTable::Tracker m_table;
    // The watch list of the last tick, prepared for matching, and a number that changes with it.
    QStringList m_watched;
    std::optional<ProcessList::Matcher> m_matcher;
    quint64 m_watchedGeneration = 0;

    std::atomic<bool> m_running = false;
};

} // namespace tolvane
