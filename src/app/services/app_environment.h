#pragma once

#include "base/clock_sources.h"
#include "base/timer_source.h"
#include "enforcement/blocking_engine.h"
#include "model/focus_schedule.h"
#include "platform/login_item.h"
#include "platform/notification_poster.h"
#include "protection/session_watch.h"
#include "services/block_inputs.h"
#include "services/engine_snapshot.h"
#include "services/scheduled_sessions.h"

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>

namespace tolvane {

class AttemptTracker;
class ExtensionBridge;
class ExtensionInstaller;
class HelperInstaller;
class Log;
class Notifier;
class PasswordManager;
struct ProcessEntry;
class StateStore;
class StatsLog;
class StatsSaver;
class TamperLog;
class TimeGuard;
enum class TamperType;
enum class SessionEvent;
struct FocusSession;

// The application's composition root: creates every service, wires their callbacks to its handlers
// (always run later on the main thread, never inside the reporting call), follows the store's state
// and starts and stops the services in order.
class AppEnvironment final : public QObject {
    Q_OBJECT

public:
    struct Platform {
        std::function<void()> beep;                        // the chime for a blocked application
        std::unique_ptr<NotificationPoster> notifications; // none: the session bus
        std::unique_ptr<SessionWatch> sessionWatch;        // none: logind on the system bus
        std::unique_ptr<LoginItem> loginItem;              // none: the XDG autostart entry
        WallClock wallClock;                               // none: the system clock (tests move it)
        MonotonicSource monotonic;                         // none: the boot clock
        QString bootId;                                    // empty: this boot's, as the kernel names it
        BlockingEngineIntervals engineIntervals;
        TimerSource* timers = nullptr; // none: real timers; the store's and the schedule poll's
        std::optional<QTimeZone> zone; // none: the system's; the schedules are read in it
    };

    AppEnvironment();
    explicit AppEnvironment(Platform platform, QObject* parent = nullptr);
    ~AppEnvironment() override;

    StateStore& store() const { return *m_store; }
    StatsLog& stats() const { return *m_stats; }
    Log& log() const { return *m_log; }
    BlockingEngine& engine() const { return *m_engine; }

    // Once per environment; later calls do nothing.
    void start();
    // Stops the services and writes the statistics and state files; safe to call twice.
    void shutdown();

private:
    void wireCallbacks();
    void migrateClearPassword();
    void stateChanged(const AppState& state);
    // Hands the derived inputs to the snapshot; true when the blocking inputs changed.
    bool publish(const AppState& state);
    void siteBlocked(const QString& host);
    void appBlocked(const ProcessEntry& entry, const QString& name);
    // `chargesSession` false: found only as a session started, though it happened before.
    void tampered(TamperType type, const std::optional<QString>& detail, bool chargesSession = true);
    void hostsWriteFailed(const std::optional<QString>& message);
    void extensionBlocked(const QString& host, const QString& url);
    void sessionChanged(const FocusSession& session);
    void sessionEnded(double elapsed);
    // Records the state's uncounted ends the statistics do not hold, and writes them to the statistics file.
    void countEnds();
    // The statistics file holds the ends recorded so far: the state lets them go.
    void letGoOfRecordedEnds();
    void unlockFailed(const QString& reason);
    void sessionEvent(SessionEvent event);
    void followStatsDay();
    void chime();
    // Runs `work` on the main thread after the current call returns, unless the environment is gone.
    void later(std::function<void()> work);

    Platform m_platform;
    std::unique_ptr<AttemptTracker> m_attempts;
    std::unique_ptr<TimeGuard> m_timeGuard;
    std::unique_ptr<TamperLog> m_tamperLog;
    EngineSnapshot m_snapshot;
    BlocklistTargets m_blocklistTargets;
    BlockInputs m_applied;
    std::unique_ptr<StateStore> m_store;
    std::unique_ptr<Log> m_log;
    std::unique_ptr<StatsLog> m_stats;
    std::unique_ptr<StatsSaver> m_statsSaver;
    std::unique_ptr<PasswordManager> m_passwords;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<BlockingEngine> m_engine;
    std::unique_ptr<ExtensionBridge> m_bridge;
    std::unique_ptr<ExtensionInstaller> m_extensions;
    std::unique_ptr<HelperInstaller> m_helper;
    std::unique_ptr<Timer> m_scheduleTimer;
    bool m_started = false;
    bool m_shutDown = false;
    bool m_sessionWasActive = false;
    // The ids of the uncounted ends this run recorded and no write of the statistics file holds yet.
    QSet<QString> m_recordedEnds;
    std::unique_ptr<ScheduledSessions> m_scheduled;
};

} // namespace tolvane
