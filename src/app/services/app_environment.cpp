#include "services/app_environment.h"

#include "base/text.h"
#include "enforcement/blocking_engine.h"
#include "enforcement/privileged_shell.h"
#include "enforcement/process_monitor.h"
#include "extension/extension_bridge.h"
#include "extension/extension_installer.h"
#include "helperlink/helper_client.h"
#include "helperlink/helper_installer.h"
#include "log/log.h"
#include "model/app_info.h"
#include "model/block_mode.h"
#include "model/l10n.h"
#include "notify/notifier.h"
#include "platform/app_paths.h"
#include "platform/boot_id.h"
#include "platform/login_item.h"
#include "platform/logind_session_event_source.h"
#include "platform/notification_poster.h"
#include "platform/user_account.h"
#include "protection/attempt_tracker.h"
#include "protection/credential_store.h"
#include "protection/keychain_credential_store.h"
#include "protection/password_constants.h"
#include "protection/password_hash.h"
#include "protection/password_manager.h"
#include "protection/session_event.h"
#include "protection/session_watch.h"
#include "protection/tamper_log.h"
#include "protection/tamper_type.h"
#include "protection/time_guard.h"
#include "stats/stats_log.h"
#include "stats/stats_saver.h"
#include "store/state_store.h"

#include <QCoreApplication>
#include <QPointer>

namespace tolvane {
namespace {

constexpr std::chrono::milliseconds schedulePollInterval{3000};

WallClock wallClockOf(const AppEnvironment::Platform& platform)
{
    return platform.wallClock ? platform.wallClock : WallClock(systemWallClock);
}

MonotonicSource monotonicOf(const AppEnvironment::Platform& platform)
{
    return platform.monotonic ? platform.monotonic : MonotonicSource(systemMonotonicClock);
}

// The length a session is announced and recorded with at its start. A scheduled one starts at a poll,
// seconds into its window's first minute, and ends with the window: it counts the minutes it covers, the
// window's whole length then, and what is left of the window for one started later.
qint64 announcedSeconds(const FocusSession& session)
{
    if (session.source != FocusSource::Schedule)
        return session.totalSec;
    return (std::max<qint64>(0, session.totalSec) + 59) / 60 * 60;
}

} // namespace

AppEnvironment::AppEnvironment()
    : AppEnvironment(Platform())
{
}

AppEnvironment::AppEnvironment(Platform platform, QObject* parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_attempts(std::make_unique<AttemptTracker>(monotonicOf(m_platform), wallClockOf(m_platform)))
    , m_timeGuard(std::make_unique<TimeGuard>(wallClockOf(m_platform), monotonicOf(m_platform)))
    , m_tamperLog(std::make_unique<TamperLog>(wallClockOf(m_platform)))
{
    if (!m_platform.notifications)
        m_platform.notifications = std::make_unique<FreedesktopNotificationPoster>(AppInfo::name());
    if (!m_platform.sessionWatch)
        m_platform.sessionWatch =
            std::make_unique<SessionWatch>(std::make_unique<LogindSessionEventSource>(), defaultSessionSignals());
    if (!m_platform.loginItem)
        m_platform.loginItem = std::make_unique<LoginItem>(AppInfo::name());
    if (m_platform.bootId.isEmpty())
        m_platform.bootId = BootId::current();

    StateStoreOptions storeOptions;
    storeOptions.timers = m_platform.timers;
    storeOptions.now = m_platform.wallClock;
    storeOptions.monotonic = m_platform.monotonic;
    storeOptions.clockGuard = m_timeGuard.get();
    if (m_platform.zone)
        storeOptions.zone = *m_platform.zone;
    m_store = std::make_unique<StateStore>(std::move(storeOptions));
    // A session restored from the state file started in an earlier run, which counted and announced it.
    m_sessionWasActive = m_store->state().focusSession.isActive();
    m_log = std::make_unique<Log>(AppPaths::logFile());
    m_stats =
        std::make_unique<StatsLog>(StatsLog::load(AppPaths::statsFile(), QTimeZone::systemTimeZone(), m_log.get()));
    auto keychain = std::make_unique<KeychainCredentialStore>(
        AppPaths::bundleIdentifier() + QStringLiteral(".credentials"), UserAccount::loginName());
    m_passwords = std::make_unique<PasswordManager>(
        300, std::make_unique<CredentialStore>(AppPaths::credentialsFile(), std::move(keychain)), m_log.get());
    NotificationPoster* poster = m_platform.notifications.get();
    m_notifier = std::make_unique<Notifier>(
        m_store->state().settings.effectiveNotifyPolicy(), Translator(Locale::ZhHans),
        [poster](NotifyEvent, const NotifyMessage& message) { poster->post(message.title, message.body); },
        monotonicOf(m_platform));
    m_engine = std::make_unique<BlockingEngine>(
        PrivilegedShell::shared(), m_log.get(), nullptr, *m_tamperLog, *m_timeGuard,
        [this] { return m_snapshot.read().tamper; }, m_platform.engineIntervals);
    m_bridge = std::make_unique<ExtensionBridge>(AppPaths::socketPath(), m_log.get());
    m_extensions =
        std::make_unique<ExtensionInstaller>(ExtensionInstaller::companion(std::nullopt, std::nullopt, m_log.get()));

    // The shared shell lives for the whole process; the installer only borrows it.
    PrivilegedShell& shell = PrivilegedShell::shared();
    m_helper = HelperInstaller::companion(std::shared_ptr<PrivilegedExecuting>(&shell, [](PrivilegedExecuting*) {}),
                                          m_log.get());
    // Hosts-file writes go through the helper daemon whenever it answers.
    shell.setHelper(m_helper->client());

    m_store->setPasswordManager(m_passwords.get());
    m_store->setAttemptTracker(m_attempts.get());
    m_store->setExtensionInstaller(m_extensions.get());
    m_store->setHelperInstaller(m_helper.get());
    m_store->setStatsLog(m_stats.get());
    migrateClearPassword();
    wireCallbacks();

    // The handler reads the state when it runs: a copy per change would copy every rule once a second.
    connect(m_store.get(), &StateStore::stateChanged, this,
            [this](const AppState&) { later([this] { stateChanged(m_store->state()); }); });
    later([this] { stateChanged(m_store->state()); });
    m_scheduled = std::make_unique<ScheduledSessions>(*m_store, AppPaths::scheduleOccurrencesFile(), m_platform.bootId,
                                                      m_log.get());
    TimerSource& timers = m_platform.timers ? *m_platform.timers : QtTimerSource::instance();
    m_scheduleTimer = timers.createTimer();
    // Written only at a session's end and at the quit, the events of a session would die with a crash.
    m_statsSaver = std::make_unique<StatsSaver>(*m_stats, AppPaths::statsFile(), timers, m_log.get());
    m_stats->onChanged = [this] { m_statsSaver->changed(); };
    m_statsSaver->onSaved = [this] { letGoOfRecordedEnds(); };
}

AppEnvironment::~AppEnvironment()
{
    m_engine->stop();
    m_bridge->stop();
}

void AppEnvironment::later(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void AppEnvironment::migrateClearPassword()
{
    const QString stored = m_store->state().settings.unlockPassword;
    if (stored.isEmpty())
        return;
    // Erasing the clear text is safe only once its hash is stored, or when a password already exists;
    // otherwise it stays in the state file and the next start tries again.
    if (m_passwords->loadFailed()) {
        m_log->warn(QStringLiteral("the clear-text unlock password was kept for the next start"),
                    QStringLiteral("the stored credentials could not be read"));
        return;
    }
    const QString trimmed = trimWhitespace(stored);
    if (!m_passwords->isSet() && graphemeCount(trimmed) >= PasswordConstants::minLength) {
        const QString salt = PasswordHash::generateSalt();
        const std::optional<QString> hash = PasswordHash::hash(trimmed, salt);
        if (!hash || !m_passwords->adopt(salt, *hash)) {
            m_log->error(QStringLiteral("the clear-text unlock password was kept for the next start"),
                         QStringLiteral("its hash could not be stored"));
            return;
        }
    }
    m_store->setSettings([](Settings& s) { s.unlockPassword.clear(); });
    // The clear text must leave the disk now, not at some later save.
    m_store->save();
}

void AppEnvironment::wireCallbacks()
{
    QPointer<AppEnvironment> self(this);
    BlockingEngine::Callbacks callbacks = m_engine->callbacks();
    callbacks.onSiteBlocked = [self](const QString& host) {
        if (self)
            self->later([self, host] { self->siteBlocked(host); });
    };
    callbacks.onAppBlocked = [self](const ProcessEntry& entry, const QString& name) {
        if (self)
            self->later([self, entry, name] { self->appBlocked(entry, name); });
    };
    callbacks.onTamper = [self](TamperType type, const std::optional<QString>& detail) {
        if (self)
            self->later([self, type, detail] { self->tampered(type, detail); });
    };
    callbacks.onHostsError = [self](const std::optional<QString>& message) {
        if (self)
            self->later([self, message] { self->hostsWriteFailed(message); });
    };
    m_engine->setCallbacks(callbacks);

    EngineSnapshot* snapshot = &m_snapshot;
    m_bridge->configure([snapshot] { return snapshot->extensionState(); },
                        [self](const QString& host, const QString& url) {
                            if (self)
                                self->later([self, host, url] { self->extensionBlocked(host, url); });
                        });

    m_store->onSessionChanged = [this](const FocusSession& session) {
        later([this, session] { sessionChanged(session); });
    };
    // The occurrence file lets a scheduled session go before the store writes its end, as a held session
    // missing from the state file would start again after a kill between the two writes; the statistics
    // count the end after both.
    m_store->onSessionEnded = [this](double elapsed, bool) {
        if (m_scheduled)
            m_scheduled->forgetEndedSession();
        later([this, elapsed] { sessionEnded(elapsed); });
    };
    // An end is counted once the state file holds it: a kill before that leaves its session running.
    m_store->onEndsSaved = [this] { later([this] { countEnds(); }); };
    m_store->onUnlockFailed = [this](const QString& reason) { later([this, reason] { unlockFailed(reason); }); };
    // The session's tick samples the engine's time guard: what it finds is reported as the engine's check
    // reports it, and the check does not find it again. What the start of a session finds happened before
    // it and is reported without charging it.
    m_store->onClockChanged = [this](double drift, bool duringSession) {
        if (duringSession) {
            m_engine->reportClockChange(drift);
            return;
        }
        const QString shown = m_engine->recordClockChange(drift);
        later([this, shown] { tampered(TamperType::ClockChange, shown, false); });
    };
    m_store->occurrenceUsed = [this](const FocusSchedule& schedule, const QDateTime& at) {
        return m_scheduled && m_scheduled->occurrenceUsed(schedule, at);
    };
}

void AppEnvironment::stateChanged(const AppState& state)
{
    // Before the start the engine is not running: its first synchronisation reads the snapshot.
    if (publish(state) && m_started)
        m_engine->sync(false);
    m_scheduled->followScheduleEdit();
}

bool AppEnvironment::publish(const AppState& state)
{
    m_blocklistTargets.follow(state.blocklist);
    const BlockInputs inputs = BlockInputs::from(state, m_blocklistTargets);
    m_snapshot.updateExtension(extensionStateFrom(state, m_blocklistTargets));
    m_notifier->setPolicy(state.settings.effectiveNotifyPolicy());
    m_notifier->setTranslator(Translator(state.settings.locale));
    if (inputs == m_applied)
        return false;
    m_applied = inputs;
    m_snapshot.update(inputs);
    return true;
}

void AppEnvironment::start()
{
    if (m_started)
        return;
    m_started = true;
    // The engine starts with the restored state: a first synchronisation on empty inputs would remove
    // the marked lines of a running session only for the next one to write them back.
    publish(m_store->state());
    m_engine->configure([this] { return m_snapshot.read().targets; }, [this] { return m_snapshot.read().active; });
    m_engine->start();
    m_bridge->start();
    m_scheduleTimer->start(schedulePollInterval, true, [this] {
        followStatsDay();
        m_scheduled->poll();
    });
    QPointer<AppEnvironment> self(this);
    m_platform.sessionWatch->start([self](SessionEvent event) {
        if (self)
            self->later([self, event] { self->sessionEvent(event); });
    });
    // Ends the last run wrote but was killed before counting.
    countEnds();
    if (m_stats->recordedCount() > 0 || m_stats->allTotals().blocked > 0)
        m_store->applyStats(*m_stats);
    if (const std::optional<bool> actual = m_platform.loginItem->sync(m_store->state().settings.launchAtLogin))
        m_store->setSettings([&](Settings& s) { s.launchAtLogin = *actual; });
    m_log->info(QStringLiteral("started ") + AppInfo::name() + u' ' + AppInfo::version());
}

void AppEnvironment::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_scheduleTimer->stop();
    m_platform.sessionWatch->stop();
    m_engine->stop();
    m_bridge->stop();
    // Reports already on their way to the main thread (a blocked application or page) are handled
    // before the files are written: a quit right after a block must not lose it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_store->finishPasswordWork();
    m_statsSaver->saveAtQuit();
    m_store->save();
}

void AppEnvironment::chime()
{
    if (m_store->state().settings.sound && m_platform.beep)
        m_platform.beep();
}

void AppEnvironment::siteBlocked(const QString& host)
{
    m_store->recordBlock(host, BlockKind::Website);
    m_stats->record(StatEvent::SiteBlocked, {.host = host});
    m_notifier->notify(NotifyEvent::Blocked, {{QStringLiteral("name"), host}});
    chime();
    m_store->openWall(host, BlockKind::Website);
}

void AppEnvironment::appBlocked(const ProcessEntry& entry, const QString& name)
{
    const QString label = name.isEmpty() ? entry.command : name;
    m_store->recordBlock(label, BlockKind::App);
    m_stats->record(StatEvent::AppBlocked, {.name = label});
    m_notifier->notify(NotifyEvent::Blocked, {{QStringLiteral("name"), label}});
    chime();
    m_store->openWall(label, BlockKind::App);
}

void AppEnvironment::extensionBlocked(const QString& host, const QString& url)
{
    m_store->recordBlock(host, BlockKind::Website);
    m_stats->record(StatEvent::SiteBlocked, {.host = host, .reason = url});
    m_notifier->notify(NotifyEvent::Blocked, {{QStringLiteral("name"), host}});
    m_store->openWall(host, BlockKind::Website);
}

void AppEnvironment::tampered(TamperType type, const std::optional<QString>& detail, bool chargesSession)
{
    const QString reason = detail.value_or(label(type));
    m_stats->record(StatEvent::Tamper, {.reason = reason});
    // A tamper tool's detail names the tool; every other kind has one target (the clock, the hosts file,
    // the session), and a clock change's detail carries the drift, which differs each time.
    const QString target = type == TamperType::TamperToolBlocked ? reason : QString();
    m_notifier->notify(NotifyEvent::Tamper, {{QStringLiteral("reason"), reason},
                                             {QStringLiteral("kind"), storedValue(type)},
                                             {QStringLiteral("target"), target}});
    if (!compromisesSession(type) || !chargesSession) {
        m_store->showToast(label(type));
        return;
    }
    // Only a session that was really marked is said to be marked.
    const bool marked = m_store->state().focusSession.isActive();
    m_store->markTampered();
    m_store->showToast(marked ? label(type) + QStringLiteral(" · 本次会话已标记为异常") : label(type));
}

void AppEnvironment::hostsWriteFailed(const std::optional<QString>& message)
{
    m_store->setPrivilegedError(message);
    if (message)
        m_store->showToast(QStringLiteral("拦截未生效：") + *message);
}

void AppEnvironment::sessionChanged(const FocusSession& session)
{
    const bool active = session.isActive();
    if (active && !m_sessionWasActive) {
        const StatEvent kind =
            session.source == FocusSource::Schedule ? StatEvent::ScheduleStart : StatEvent::SessionStart;
        const qint64 seconds = announcedSeconds(session);
        m_stats->record(kind, {.name = session.theme, .mode = session.mode, .durationMs = seconds * 1000});
        const BlockMode mode = session.isHardLocked() ? BlockMode::Frozen : BlockMode::Exit;
        m_notifier->notify(NotifyEvent::SessionStart,
                           {{QStringLiteral("mode"), storedValue(mode)},
                            {QStringLiteral("minutes"), QString::number(std::max<qint64>(1, seconds / 60))},
                            {QStringLiteral("theme"), session.theme}});
    }
    m_sessionWasActive = active;
    m_scheduled->forgetEndedSession();
}

void AppEnvironment::sessionEnded(double elapsed)
{
    const qint64 milliseconds = qint64(elapsed * 1000);
    m_notifier->notify(NotifyEvent::SessionEnd, {{QStringLiteral("durationMs"), QString::number(milliseconds)}});
}

// An end is counted only once the state file holds it. It then stays among the state's uncounted ends
// until a write of the statistics file holds it, and is recorded once by its id: not again in this run
// while the file cannot be written, however many events push it out of those held meanwhile, nor when
// the killed run before this one recorded it already.
void AppEnvironment::countEnds()
{
    const std::vector<StatEventRecord> ends = m_store->savedEnds();
    if (ends.empty())
        return;
    std::vector<StatEventRecord> unrecorded;
    for (const StatEventRecord& end : ends) {
        if (!m_recordedEnds.contains(end.id)) {
            m_recordedEnds.insert(end.id);
            unrecorded.push_back(end);
        }
    }
    m_stats->recordNew(unrecorded);
    m_statsSaver->save();
    m_store->applyStats(*m_stats);
}

void AppEnvironment::letGoOfRecordedEnds()
{
    if (m_recordedEnds.isEmpty())
        return;
    m_store->dropCountedEnds(QStringList(m_recordedEnds.begin(), m_recordedEnds.end()));
    m_recordedEnds.clear();
}

void AppEnvironment::unlockFailed(const QString& reason)
{
    m_stats->record(StatEvent::UnlockFailed, {.reason = reason});
    m_notifier->notify(NotifyEvent::UnlockFailed, {{QStringLiteral("reason"), reason}});
}

void AppEnvironment::sessionEvent(SessionEvent event)
{
    const std::optional<TamperType> type = tamperType(event);
    if (!type || !m_store->state().focusSession.isActive())
        return;
    m_tamperLog->record(*type, label(*type));
    tampered(*type, label(*type));
}

// The summary's days are calendar days: once the clock has passed midnight, or was set to another day,
// "today" and the last seven days are computed again. A change of the time within the day moves no day.
void AppEnvironment::followStatsDay()
{
    const std::optional<QDate>& day = m_store->statsDay();
    if (day && *day != m_store->now().toTimeZone(m_stats->timeZone()).date())
        m_store->applyStats(*m_stats);
}

} // namespace tolvane
