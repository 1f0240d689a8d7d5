#pragma once

#include "base/timer_source.h"
#include "model/app_state.h"
#include "store/blocklist_item.h"

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>

namespace tolvane {

class Log;

struct StateStoreOptions {
    std::optional<AppState> state; // none: load the state file, else the first-run state
    QString fileUrl;               // empty: the default state file
    Log* log = nullptr;            // none: the shared log
    std::optional<QString> currentUser;
    TimerSource* timers = nullptr;  // none: real Qt timers
    std::function<QDateTime()> now; // none: the system clock
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// The application's single observable store: it owns the only live AppState, performs every user
// action, runs the focus-session timer and saves the state file 400 ms after the last change.
// Main thread only. Operations report refusal by their result and a toast; none throws.
class StateStore final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit StateStore(StateStoreOptions options = {}, QObject* parent = nullptr);
    ~StateStore() override;

    const AppState& state() const { return m_state; }
    const std::optional<QString>& toast() const { return m_toast; }
    const std::optional<WallPayload>& wall() const { return m_wall; }
    const std::optional<QString>& privilegedError() const { return m_privilegedError; }
    bool blacklistUnlocked() const { return m_blacklistUnlocked; }
    const QString& currentUser() const { return m_currentUser; }
    const QString& fileUrl() const { return m_fileUrl; }

    // Callbacks the environment installs once; each is optional.
    std::function<void(const FocusSession&)> onSessionChanged;
    std::function<void(double elapsedSeconds, bool tampered)> onSessionEnded;
    std::function<void(const QString& reason)> onUnlockFailed;

    // Persistence and feedback.
    std::optional<QString> save();
    static std::optional<AppState> load(const QString& fileUrl);
    void showToast(const QString& text);
    void clearToast();
    void setPrivilegedError(const std::optional<QString>& error);

    // Focus-session life cycle.
    bool canStart() const;
    bool startFocus(qint64 seconds, FocusMode mode, const QString& theme, ProtectionLevel protection);
    bool startScheduledSession(const FocusSchedule& schedule, qint64 durationMinutes);
    bool terminateFocus();
    void endSession(bool tampered);
    void skipBreak();
    void unlockSession();
    void markTampered();
    void syncTicker();
    bool isTicking() const;
    QString wallRemainingLabel() const;

    // Configuration and focus schedules.
    void setTheme(AppTheme theme);
    void toggleTheme();
    void navigate(ViewID view);
    void setSettings(const std::function<void(Settings&)>& change);
    void setFocusConfig(const std::function<void(FocusConfig&)>& change);
    void addTheme(const QString& label);
    void removeTheme(const QString& label);
    void addSchedule(const FocusSchedule& schedule);
    void updateSchedule(const FocusSchedule& schedule);
    void removeSchedule(const QString& id);
    void toggleSchedule(const QString& id);
    std::optional<FocusSchedule> activeSchedule() const;
    struct NextSchedule {
        FocusSchedule rule;
        QDateTime at;
    };
    std::optional<NextSchedule> nextSchedule() const;
    static bool isInWindow(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone);
    static std::optional<QDateTime> nextStart(const FocusSchedule& schedule, const QDateTime& after,
                                              const QTimeZone& zone);
    static qint64 durationMinutes(const FocusSchedule& schedule);
    static bool schedulesOverlap(const FocusSchedule& a, const FocusSchedule& b);

    // Blocklist, block events and the block wall.
    void addBlocklistItem(const BlocklistItem& item);
    void addBlocklistWebsites(const QStringList& patterns);
    void toggleBlocklistItem(BlocklistTab tab, const QString& id);
    void removeBlocklistItem(BlocklistTab tab, const QString& id);
    void addBlocklistException(const QString& id, const QString& exception);
    void removeBlocklistException(const QString& id, const QString& exception);
    QStringList enabledWebsitePatterns() const;
    std::map<QString, QStringList> websiteExceptions() const;
    QStringList enabledAppProcesses() const;
    void recordBlock(const QString& label, BlockKind kind);
    void openWall(const QString& label, BlockKind kind);
    void closeWall();
    static qint64 savedMinutes(qint64 blocked);

Q_SIGNALS:
    // Emitted once per change of the state, with the new state.
    void stateChanged(const tolvane::AppState& state);
    void toastChanged();
    void wallChanged();
    void privilegedErrorChanged();
    void blacklistUnlockedChanged();
    void unlockChanged();

private:
    enum class Transition { None, FocusToBreak, FocusToIdle, BreakToIdle };

    void mutate(const std::function<void(AppState&)>& change);
    void scheduleSave();
    void startTicking();
    void stopTicking();
    void tick();
    void finishNaturally(qint64 elapsed);
    void finish(qint64 elapsed, bool tampered);
    bool refuseWhileHardLocked();
    void endActiveBeforeStart();
    void beginSession(const FocusSession& session);
    qint64 reportedElapsed(const FocusSession& session) const;
    QDateTime now() const;
    void refreshUnlockTick();

    AppState m_state;
    std::optional<QString> m_toast;
    std::optional<WallPayload> m_wall;
    std::optional<QString> m_privilegedError;
    bool m_blacklistUnlocked = false;
    const QString m_fileUrl;
    Log& m_log;
    const QString m_currentUser;
    TimerSource& m_timers;
    const Clock m_now;
    const QTimeZone m_zone;
    std::unique_ptr<Timer> m_saveTimer;
    std::unique_ptr<Timer> m_ticker;
    std::optional<QString> m_lastSaveError;
};

} // namespace tolvane
