#pragma once

#include "base/clock_sources.h"
#include "base/timer_source.h"
#include "model/app_state.h"
#include "model/state_file.h"
#include "protection/time_guard.h"
#include "schedule/local_calendar.h"
#include "store/blacklist_unlock_result.h"
#include "store/blocklist_item.h"
#include "store/unlock_flow.h"
#include "transfer/export_bundle.h"
#include "transfer/transfer_error.h"
#include "transfer/transfer_section.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimeZone>

namespace tolvane {

class AttemptTracker;
class ExtensionInstaller;
class HelperInstaller;
class Log;
class PasswordManager;
class StatsLog;

struct StateStoreOptions {
    std::optional<AppState> state; // none: load the state file, else the first-run state
    QString fileUrl;               // empty: the default state file
    Log* log = nullptr;            // none: the shared log
    std::optional<QString> currentUser;
    TimerSource* timers = nullptr;  // none: real Qt timers
    std::function<QDateTime()> now; // none: the system clock
    MonotonicSource monotonic;      // none: the boot clock; unlock waiting times are measured on it
    // The guard that finds clock changes, shared with whoever else samples it; none: one of the store's
    // own on the two clocks above.
    TimeGuard* clockGuard = nullptr;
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
    // Set from a save that failed until one succeeds: the state file does not hold every change made.
    // "未保存：磁盘已满" when the disk had no room, else "未保存".
    const std::optional<QString>& unsavedNotice() const { return m_unsavedNotice; }
    bool blacklistUnlocked() const { return m_blacklistUnlocked; }
    const QString& currentUser() const { return m_currentUser; }
    const QString& fileUrl() const { return m_fileUrl; }
    // The store's clock and time zone, which the schedules are read in.
    QDateTime now() const;
    const QTimeZone& zone() const { return m_zone; }
    const std::optional<UnlockFlow>& unlock() const { return m_unlock; }

    // Optional collaborators, owned by the environment and set once after construction.
    void setPasswordManager(PasswordManager* manager) { m_passwordManager = manager; }
    void setAttemptTracker(AttemptTracker* tracker) { m_attemptTracker = tracker; }
    void setStatsLog(StatsLog* log) { m_statsLog = log; }
    void setExtensionInstaller(ExtensionInstaller* installer) { m_extensions = installer; }
    void setHelperInstaller(HelperInstaller* installer) { m_helper = installer; }
    PasswordManager* passwordManager() const { return m_passwordManager; }
    AttemptTracker* attemptTracker() const { return m_attemptTracker; }
    StatsLog* statsLog() const { return m_statsLog; }
    ExtensionInstaller* extensions() const { return m_extensions; }
    HelperInstaller* helper() const { return m_helper; }

    // Callbacks the environment installs once; each is optional.
    std::function<void(const FocusSession&)> onSessionChanged;
    // Called once the ended session is idle, its statistics event among the state's uncounted ends, and
    // before the state file learns it: what it writes at once is on disk before the end, what it defers
    // comes after.
    std::function<void(double elapsedSeconds, bool tampered)> onSessionEnded;
    // Called after a save that wrote ended sessions' events the state file did not hold yet: a kill from
    // then on leaves those sessions stopped, so their ends may be counted (savedEnds()).
    std::function<void()> onEndsSaved;
    std::function<void(const QString& reason)> onUnlockFailed;
    // The wall clock was found changed by `drift` seconds (while the tamper policy watches for clock
    // changes): by a tick of the running session, which is already marked, or by the sample taken as a
    // session starts (`duringSession` false), a change made before it that must not charge it.
    std::function<void(double drift, bool duringSession)> onClockChanged;
    // Whether the schedule has had its session in the occurrence of its window that holds `at`; none: no
    // occurrence has.
    std::function<bool(const FocusSchedule&, const QDateTime& at)> occurrenceUsed;

    // Persistence and feedback.
    std::optional<QString> save();
    static std::optional<AppState> load(const QString& fileUrl);
    void showToast(const QString& text);
    void clearToast();
    void setPrivilegedError(const std::optional<QString>& error);

    // Focus-session life cycle.
    bool canStart() const;
    bool startFocus(qint64 seconds, FocusMode mode, const QString& theme, ProtectionLevel protection);
    // A scheduled session ends at a moment, counted on the boot clock, or when its countdown runs out if
    // that comes first: a suspend past that moment ends it at the next tick, while the wall clock set
    // ahead or back neither shortens nor lengthens it (a change beyond the time guard's tolerance marks
    // the session tampered).
    bool startScheduledSession(const FocusSchedule& schedule, qint64 durationMinutes);
    bool startScheduledSession(const FocusSchedule& schedule, std::chrono::seconds length);
    bool startScheduledSession(const FocusSchedule& schedule, const QDateTime& end);
    // When the running session ends, on the wall clock as it read when the end was set; none for one
    // that counts its ticks down.
    const std::optional<QDateTime>& sessionEnd() const { return m_sessionEnd; }
    // The same end on the boot clock (seconds of the store's monotonic source).
    const std::optional<double>& sessionBootEnd() const { return m_sessionBootEnd; }
    double monotonicNow() const { return m_monotonic(); }
    // The running session's end moves by `by`, sooner or later, on the boot clock: what the wall clock reads
    // plays no part. An end moved to or before now ends it now, as a completed session.
    void moveSessionEnd(std::chrono::seconds by);
    // The same for a session restored from the state file, which keeps at most what it had left: its end
    // on the boot clock when that was saved in this boot, else on the wall clock.
    void resumeSessionUntil(const QDateTime& end, std::optional<double> bootEnd = std::nullopt);
    // Whether the running session's protection lets it be stopped now (true when idle).
    bool stopAllowed() const;
    bool terminateFocus();
    void endSession(bool tampered);
    // The uncounted ends the state file holds, in their order: only those may be counted. An end whose
    // write failed (a full disk) waits, its session stopped in this run but running in the file. A failed
    // write of a state that fits its file is tried again every `saveRetryDelay` until it holds.
    std::vector<StatEventRecord> savedEnds() const;
    static constexpr std::chrono::milliseconds saveRetryDelay{1000};
    // The statistics file holds the ended sessions' events of these ids: they leave the uncounted ends,
    // and the state file at its next save.
    void dropCountedEnds(const QStringList& ids);
    // The running session ends without being reported ended: one restored from the state file after its
    // end was reported, which a kill kept the state file from learning.
    void discardSession();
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
    // In effect at `at` (read in `zone`): its session runs, or it is the current user's, its window holds
    // then and that occurrence has not had its session yet, so the schedule poll starts it.
    bool scheduleInEffect(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone) const;
    // Every schedule of the current user in its window now, in list order.
    std::vector<FocusSchedule> activeSchedules() const;
    struct NextSchedule {
        FocusSchedule rule;
        QDateTime at;
    };
    std::optional<NextSchedule> nextSchedule() const;
    static bool isInWindow(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone);
    // The next start the schedule poll makes: once per occurrence, never for a window the clock skips.
    static std::optional<QDateTime> nextStart(const FocusSchedule& schedule, const QDateTime& after,
                                              const QTimeZone& zone);
    static qint64 durationMinutes(const FocusSchedule& schedule);
    // The occurrence of the schedule's window that holds `at` (enabled or not), if any.
    static std::optional<WindowOccurrence> occurrence(const FocusSchedule& schedule, const QDateTime& at,
                                                      const QTimeZone& zone);
    static constexpr qint64 minimumScheduledSeconds = 60;
    // When a session the schedule starts at `at` ends, and how long it lasts: at the end of the
    // occurrence it belongs to, at least a minute after `at`.
    static QDateTime scheduledEnd(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone);
    static qint64 scheduledSeconds(const FocusSchedule& schedule, const QDateTime& at, const QTimeZone& zone);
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
    void applyStats(const StatsLog& log);
    // The calendar day (in the log's time zone) whose end the summary's last day stands for: the day of the
    // last applyStats(); none while the summary is the stored or first-run one.
    const std::optional<QDate>& statsDay() const { return m_statsDay; }
    // Refused as a whole, with the transfer error's toast, while a focus session runs, while the
    // blocklist lock holds and the import would change the rules or the lock, when the state would not
    // fit its file, or when the merged statistics cannot be saved. Imported strict mode is switched off
    // when its unlock asks for a password and none is set.
    std::variant<std::vector<TransferSection>, TransferError> importBundle(const ExportBundle& bundle);
    // Whether the bundle, imported by an application at its first start, fits a state file: an export
    // that would not is refused before a file is chosen.
    bool importable(const ExportBundle& bundle);

    // The unlock flow. Password checks derive a PBKDF2 hash, so they run on a worker thread and
    // their outcome arrives through `done` on the main thread, never inside the call.
    using Done = std::function<void(bool)>;
    const UnlockFlow& beginUnlock();
    // Counts the beginUnlock() calls: a change tells that a screen opened or took over the attempt since.
    quint64 unlockOpenings() const { return m_unlockOpenings; }
    void cancelUnlock();
    void submitUnlock(const QString& password, const QString& text, Done done = {});
    void refreshUnlock();
    void verifyUnlockPassword(const QString& password, Done done = {});
    // Debounced by 600 ms; the hashing and the credentials write run on the worker thread. Clearing is
    // refused while Settings::strictModeNeedsPassword holds.
    void setUnlockPassword(const QString& typed);
    bool hasPassword() const;
    // An edit of the password is waiting for its pause or being saved: hasPassword() still tells the
    // password before it. passwordChanged follows once it is through.
    bool passwordSaving() const;
    // The credentials file, when the password set is kept there in the plain form because the secret
    // store refused to seal it.
    std::optional<QString> plainPasswordFile() const;
    bool blacklistLocked() const;
    // Refused without a check while the attempt tracker cools down (see unlockCooldownText()) or while
    // the credentials cannot be read; the answer, on the main thread and never inside the call, says which.
    using BlacklistDone = std::function<void(BlacklistUnlockResult)>;
    void unlockBlacklist(const QString& password, BlacklistDone done = {});
    // "尝试过于频繁 · 请 N 秒后再试" while the attempt tracker cools down.
    std::optional<QString> unlockCooldownText() const;
    void relockBlacklist();
    // Waits until the password work queued so far has finished.
    void waitForPasswordWork();
    // At shutdown: an edit still in its pause is hashed and saved now, then waits as above.
    void finishPasswordWork();

Q_SIGNALS:
    // Emitted once per change of the state, with the new state.
    void stateChanged(const tolvane::AppState& state);
    void toastChanged();
    void wallChanged();
    void privilegedErrorChanged();
    void unsavedChanged();
    void blacklistUnlockedChanged();
    void unlockChanged();
    // The unlock password was set or cleared: views showing hasPassword() refresh.
    void passwordChanged();

private:
    enum class Transition { None, FocusToBreak, FocusToIdle, BreakToIdle };
    enum class PasswordMatch { Matches, Wrong, Unavailable };

    void mutate(const std::function<void(AppState&)>& change);
    // Imported strict mode whose unlock asks for a password stays off until one is set; true when it was on.
    static bool switchOffUnprotectedStrictMode(Settings& settings, bool passwordSet);
    std::optional<TransferError> importRefusal(const AppState& next, std::optional<QByteArray>& bytes);
    std::optional<TransferError> writeImport(const QByteArray& state, const StatsLog* merged);
    void scheduleSave();
    // Writes the state file at once, taking the pending save with it.
    void saveNow();
    // Logs, tells and retries a failed save; `fits`: the state fits its file, so room may let it be written.
    void noteSave(const std::optional<QString>& error, bool fits);
    void retryUnsaved(bool fits);
    void announceSavedEnds();
    void startTicking();
    void stopTicking();
    void tick();
    std::optional<double> sampleClockChange();
    void finishNaturally(qint64 elapsed);
    void finish(qint64 elapsed, bool tampered);
    // `end`: the ended session's statistics event, kept among the uncounted ends.
    void becomeIdle(std::optional<StatEventRecord> end = std::nullopt);
    bool refuseWhileHardLocked();
    void endActiveBeforeStart();
    void beginSession(const FocusSession& session, std::optional<QDateTime> end);
    void applySessionEnd(qint64 left, bool mayLengthen);
    qint64 reportedElapsed(const FocusSession& session) const;
    void publishUnlock(const UnlockFlow& flow);
    void dropUnlock();
    std::optional<QString> cooldownText() const;
    void matchPassword(const QString& password, std::function<void(PasswordMatch)> then);
    void continueUnlock(bool passwordMatches, const QString& text, const Done& done);
    void recordAttempt(bool succeeded, std::optional<QString> reason);
    void applyPendingPassword();

    AppState m_state;
    std::optional<QString> m_toast;
    std::optional<WallPayload> m_wall;
    std::optional<QString> m_privilegedError;
    std::optional<QString> m_unsavedNotice;
    bool m_blacklistUnlocked = false;
    const QString m_fileUrl;
    Log& m_log;
    const QString m_currentUser;
    TimerSource& m_timers;
    const Clock m_now;
    const QTimeZone m_zone;
    std::unique_ptr<Timer> m_saveTimer;
    std::unique_ptr<Timer> m_saveRetry;
    // Ids of the uncounted ends added since the last save that succeeded.
    QSet<QString> m_unsavedEnds;
    std::unique_ptr<Timer> m_ticker;
    std::optional<QDateTime> m_sessionEnd;
    std::optional<double> m_sessionBootEnd;
    std::optional<QString> m_lastSaveError;
    // Keeps the text of what did not change since the last save; an import's check fills it for the save.
    StateFile::Encoder m_encoder;
    const MonotonicSource m_monotonic;
    // Sampled at each tick: a running session notices a changed wall clock within a second.
    std::unique_ptr<TimeGuard> m_ownClockGuard;
    TimeGuard* m_clockGuard = nullptr;
    std::optional<UnlockFlow> m_unlock;
    // The refusal a cooldown put into the flow, taken out again once the cooldown is over.
    std::optional<QString> m_cooldownRefusal;
    bool m_unlockChecking = false;
    bool m_verifyChecking = false;
    quint64 m_unlockSerial = 0;
    quint64 m_unlockOpenings = 0;
    PasswordManager* m_passwordManager = nullptr;
    AttemptTracker* m_attemptTracker = nullptr;
    StatsLog* m_statsLog = nullptr;
    std::optional<QDate> m_statsDay;
    ExtensionInstaller* m_extensions = nullptr;
    HelperInstaller* m_helper = nullptr;
    std::unique_ptr<Timer> m_passwordTimer;
    std::optional<QString> m_pendingPassword;
    int m_passwordSaves = 0; // started on the worker, their outcome not yet back
    std::unique_ptr<QThreadPool> m_passwordWorker;
    std::shared_ptr<std::atomic<quint64>> m_passwordGeneration;
};

} // namespace tolvane
