#pragma once

#include "enforcement/block_targets.h"
#include "enforcement/process_entry.h"
#include "model/tamper_policy.h"
#include "platform/file_status.h"
#include "protection/tamper_type.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QDateTime>
#include <QStringList>
#include <QThread>

class QObject;
class QTimer;

namespace tolvane {

class Log;
class PrivilegedExecuting;
class ProcessMonitor;
class TamperLog;
class TimeGuard;

// Seconds between tamper checks and between schedule ticks, the grace between the terminate and the kill
// signal, and how long ago the hosts file must have changed for a check to trust that it has not changed
// since (file times move in clock ticks); tests shorten them.
struct BlockingEngineIntervals {
    double tamper = 5.0;
    double schedule = 30.0;
    double forceAfter = 1.0;
    double hostsSettled = 2.0;
};

// Turns the blocking inputs into enforcement: the marked lines of the hosts file, the process monitor
// that terminates blocked applications and switched-on tamper tools, a 5-second check for clock changes
// and removed hosts lines, and a 30-second tick. All of its work runs on its own thread, so
// synchronisations never overlap; it reports through callbacks on the main thread.
class BlockingEngine {
public:
    static constexpr double tamperInterval = 5.0;
    static constexpr double scheduleInterval = 30.0;

    // Each defaults to doing nothing. All but the schedule tick are called on the main thread.
    struct Callbacks {
        // Never called by the engine; the environment keeps its site handler here all the same.
        std::function<void(const QString& host)> onSiteBlocked = [](const QString&) {};
        // A process that matched an application name was sent the terminate signal.
        std::function<void(const ProcessEntry& entry, const QString& name)> onAppBlocked = [](const ProcessEntry&,
                                                                                              const QString&) {};
        std::function<void(TamperType type, const std::optional<QString>& detail)> onTamper =
            [](TamperType, const std::optional<QString>&) {};
        // On the engine's thread, just before the timed synchronisation.
        std::function<void(const QDateTime& now)> onScheduleTick = [](const QDateTime&) {};
        // The hosts-file error state changed: a message, or none once a write succeeded after a failure.
        std::function<void(const std::optional<QString>& message)> onHostsError = [](const std::optional<QString>&) {};
    };

    using TargetsProvider = std::function<BlockTargets()>;
    using ActiveProvider = std::function<bool()>;
    using PolicyProvider = std::function<TamperPolicy()>;

    using Intervals = BlockingEngineIntervals;

    // Without a monitor the engine makes one polling twice a second. Starts nothing.
    BlockingEngine(PrivilegedExecuting& shell, Log* log, std::unique_ptr<ProcessMonitor> monitor, TamperLog& tamperLog,
                   TimeGuard& timeGuard, PolicyProvider policy, Intervals intervals = {});
    ~BlockingEngine();

    BlockingEngine(const BlockingEngine&) = delete;
    BlockingEngine& operator=(const BlockingEngine&) = delete;

    Callbacks callbacks() const;
    void setCallbacks(Callbacks callbacks);
    // Both providers are called on the engine's and the monitor's threads.
    void configure(TargetsProvider targets, ActiveProvider isActive);

    // Takes the marked lines really in the hosts file as the applied ones (lines left by a crash are then
    // removed and blocking starts at once), starts the monitor and both timers, and synchronises once.
    // Returns at once; the work runs on the engine's thread.
    void start();
    // Stops the monitor and the timers; the hosts lines stay as they are.
    void stop();
    // Aligns the hosts file and the monitor with the current inputs; queued unless called on the engine's
    // own thread.
    void sync(bool force = false);
    // Stops the monitor, forgets the applied hosts and removes every marked line.
    void clear();

    // Reports a change of the wall clock by `drift` seconds: to the tamper log, the log and onTamper. Its
    // own check reports what its sample of the time guard finds; whoever else samples that guard reports
    // here, so every change found is reported alike, once. Any thread.
    void reportClockChange(double drift);
    // Records the change as reportClockChange() does, without onTamper, and returns the detail that
    // onTamper would carry, for a caller that reports it itself.
    QString recordClockChange(double drift);

    static QStringList hostsToBlock(const QStringList& patterns);

    QStringList currentHosts() const;
    std::optional<QDateTime> lastApplied() const;
    TamperLog& tamperEvents() const { return m_tamperLog; }
    bool isMonitoring() const { return m_monitoring; }

private:
    void onEngineThread(std::function<void()> work);
    void performSync(bool force);
    void startAppMonitor();
    bool handleMatch(const ProcessEntry& entry, const QString& name);
    void startTimers();
    void stopTimers();
    void checkTamper();
    bool hostsFileIntact(const QStringList& applied);
    void reportHostsError(const std::optional<QString>& message);
    void onMain(std::function<void()> work) const;
    QString hostsErrorMessage(const std::optional<QString>& userMessage) const;

    PrivilegedExecuting& m_shell;
    Log* const m_log;
    std::unique_ptr<ProcessMonitor> m_monitor;
    TamperLog& m_tamperLog;
    TimeGuard& m_timeGuard;
    const PolicyProvider m_policy;
    const Intervals m_intervals;
    QThread m_thread;
    QObject* m_context = nullptr;

    // Touched only on the engine's thread.
    QTimer* m_tamperTimer = nullptr;
    QTimer* m_scheduleTimer = nullptr;
    // A removal of the hosts lines was reported and no rewrite has succeeded since.
    bool m_revertReported = false;

    mutable std::mutex m_lock;
    TargetsProvider m_targets = [] { return BlockTargets::none(); };
    ActiveProvider m_isActive = [] { return false; };
    Callbacks m_callbacks;
    QStringList m_appliedHosts;
    // The hosts file as it was when its entries were last found whole, and the entries they were: while
    // both stay, the file need not be read again.
    struct IntactHosts {
        FileStatus::Stamp stamp;
        QStringList hosts;
    };
    std::optional<IntactHosts> m_intactHosts;
    std::optional<QDateTime> m_lastAppliedAt;
    std::optional<QString> m_reportedHostsError;
    std::atomic<bool> m_monitoring = false;
};

} // namespace tolvane
