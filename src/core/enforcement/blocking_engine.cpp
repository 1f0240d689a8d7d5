/*
 * Keeps the hosts file and the running processes in line with what the target and activity
 * providers ask for. The calls start, stop, sync and clear hand their work to one engine thread,
 * where it takes turns with both timers. A synchronisation works out the wanted hosts, writes them
 * when they differ or a write is forced, then starts or stops process monitoring. The tamper timer
 * checks the clock and the file; the schedule timer ticks and synchronises again. m_lock guards
 * state shared with other threads, while m_revertReported and m_intactHosts need no lock because
 * only the engine thread uses them.
 */
#include "enforcement/blocking_engine.h"

#include "enforcement/blocked_hosts.h"
#include "enforcement/hosts_file.h"
#include "enforcement/privileged_executing.h"
#include "enforcement/process_monitor.h"
#include "enforcement/tamper_watchlist.h"
#include "log/log.h"
#include "platform/app_paths.h"
#include "protection/tamper_log.h"
#include "protection/time_guard.h"

#include <cmath>

#include <QCoreApplication>
#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace tolvane {
namespace {

// Rounds up and keeps at least 1, since a QTimer with interval 0 fires on each pass of the event
// loop; the upper bound keeps the cast to int in range. 0.0004 s becomes 1 ms, 2.5 s becomes 2500
// ms.
int intervalMilliseconds(double seconds)
{
    return int(std::clamp(std::ceil(seconds * 1000.0), 1.0, double(std::numeric_limits<int>::max())));
}

// Gives names read from the file the same order as hostsToBlock does, so performSync can compare
// the two lists directly.
QStringList sortedUnique(QStringList names)
{
    names.sort();
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace

BlockingEngine::BlockingEngine(PrivilegedExecuting& shell, Log* log, std::unique_ptr<ProcessMonitor> monitor,
                               TamperLog& tamperLog, TimeGuard& timeGuard, PolicyProvider policy, Intervals intervals)
    : m_shell(shell)
    , m_log(log)
    , m_monitor(monitor ? std::move(monitor) : std::make_unique<ProcessMonitor>(ProcessMonitor::defaultInterval, log))
    , m_tamperLog(tamperLog)
    , m_timeGuard(timeGuard)
    , m_policy(policy ? std::move(policy) : [] { return TamperPolicy{}; })
    , m_intervals(intervals)
{
    m_thread.setObjectName(AppPaths::bundleIdentifier() + QStringLiteral(".blocking-engine"));
    // Created without a parent, because Qt does not move an object that has one to another thread.
    // The timers become its children and so live on the engine thread too.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    // The context and its timers end on their own thread.
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

BlockingEngine::~BlockingEngine()
{
    // Work still queued is dropped; the monitor may call back into the engine until it has stopped. A
    // synchronisation waiting for an administrator password would hold quitting and logging out for as
    // long as nobody answers: its prompt is ended instead.
    m_shell.setPromptsRefused(true);
    m_thread.quit();
    m_thread.wait();
    // Prompts are allowed again only after wait(), when no queued work of this engine can ask for
    // one.
    m_shell.setPromptsRefused(false);
    m_monitor->stop();
}

// Returns a copy, so the functions in it are called without m_lock held.
BlockingEngine::Callbacks BlockingEngine::callbacks() const
{
    std::lock_guard guard(m_lock);
    return m_callbacks;
}

void BlockingEngine::setCallbacks(Callbacks callbacks)
{
    std::lock_guard guard(m_lock);
    m_callbacks = std::move(callbacks);
}

void BlockingEngine::configure(TargetsProvider targets, ActiveProvider isActive)
{
    std::lock_guard guard(m_lock);
    m_targets = std::move(targets);
    m_isActive = std::move(isActive);
}

// Runs the work at once when already on the engine thread; otherwise it is queued and the caller
// returns before it has run.
void BlockingEngine::onEngineThread(std::function<void()> work)
{
    if (QThread::currentThread() == &m_thread)
        work();
    else
        QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

// Without an application object there is no event loop to deliver to, and the work is dropped.
void BlockingEngine::onMain(std::function<void()> work) const
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void BlockingEngine::start()
{
    onEngineThread([this] {
        // A block in another shape (an older build's lines, one cut short) is written again at once, even
        // when its names are the ones to block.
        const std::optional<QStringList> written = HostsFile(m_shell.hostsPath()).wholeBlock();
        {
            std::lock_guard guard(m_lock);
            // Starting from what the file already holds spares a write when an earlier run left
            // the right entries in place.
            m_appliedHosts = written ? sortedUnique(*written) : QStringList();
        }
        startAppMonitor();
        startTimers();
        performSync(!written);
    });
}

// Ends the watching only; entries already written stay in the hosts file until clear() or a later
// sync removes them.
void BlockingEngine::stop()
{
    onEngineThread([this] {
        m_monitor->stop();
        stopTimers();
    });
}

void BlockingEngine::sync(bool force)
{
    onEngineThread([this, force] { performSync(force); });
}

void BlockingEngine::clear()
{
    // The timers are left running, so if the block is still active the next schedule tick writes
    // the entries again.
    onEngineThread([this] {
        m_monitor->stop();
        {
            std::lock_guard guard(m_lock);
            // With an empty list checkTamper returns early and does not take the engine's own
            // removal for tampering.
            m_appliedHosts.clear();
        }
        if (const std::optional<HostsFileError> error = HostsFile::clear(m_shell)) {
            if (m_log)
                m_log->error(QStringLiteral("could not clear the hosts file"), error->description());
            reportHostsError(hostsErrorMessage(error->userMessage));
            return;
        }
        m_revertReported = false;
        if (m_log)
            m_log->info(QStringLiteral("hosts cleared"));
        reportHostsError(std::nullopt);
    });
}

QStringList BlockingEngine::hostsToBlock(const QStringList& patterns)
{
    return BlockedHosts::forPatterns(patterns);
}

QStringList BlockingEngine::currentHosts() const
{
    std::lock_guard guard(m_lock);
    return m_appliedHosts;
}

std::optional<QDateTime> BlockingEngine::lastApplied() const
{
    std::lock_guard guard(m_lock);
    return m_lastAppliedAt;
}

QString BlockingEngine::hostsErrorMessage(const std::optional<QString>& userMessage) const
{
    // An empty text would show the user an empty notice.
    if (userMessage && !userMessage->isEmpty())
        return *userMessage;
    return QStringLiteral("无法写入 /etc/hosts");
}

void BlockingEngine::performSync(bool force)
{
    TargetsProvider targetsOf;
    ActiveProvider isActive;
    {
        std::lock_guard guard(m_lock);
        targetsOf = m_targets;
        isActive = m_isActive;
    }
    // The providers were copied under the lock and are called outside it, so they may take their
    // time or use the engine's getters.
    const bool active = isActive();
    const BlockTargets targets = active ? targetsOf() : BlockTargets::none();
    const QStringList hosts = hostsToBlock(targets.websites);

    bool differ = false;
    {
        std::lock_guard guard(m_lock);
        differ = hosts != m_appliedHosts;
    }
    if (force || differ) {
        if (const std::optional<HostsFileError> error = HostsFile::apply(hosts, m_shell)) {
            if (m_log)
                m_log->error(QStringLiteral("could not update the hosts file"), error->description());
            // m_appliedHosts keeps its old value on failure, so a list that differed still differs
            // at the next schedule tick and is tried again.
            reportHostsError(hostsErrorMessage(error->userMessage));
        } else {
            {
                std::lock_guard guard(m_lock);
                m_appliedHosts = hosts;
                m_lastAppliedAt = QDateTime::currentDateTimeUtc();
            }
            m_revertReported = false;
            if (m_log)
                m_log->info(QStringLiteral("hosts updated"), QStringLiteral("%1 entries").arg(hosts.size()));
            reportHostsError(std::nullopt);
        }
    }

    QStringList watchlist = targets.apps;
    if (active)
        watchlist += TamperWatchlist::watchlist(m_policy());
    // A running monitor is left alone even when the targets changed, because the function it was
    // given looks the names up afresh at each call.
    if (watchlist.isEmpty())
        m_monitor->stop();
    else if (!m_monitor->isRunning())
        startAppMonitor();
}

void BlockingEngine::startAppMonitor()
{
    m_monitor->start(
        [this] {
            TargetsProvider targetsOf;
            ActiveProvider isActive;
            {
                std::lock_guard guard(m_lock);
                targetsOf = m_targets;
                isActive = m_isActive;
            }
            // A block that ended since the last synchronisation yields no names here, even while
            // the monitor is still running.
            if (!isActive())
                return QStringList();
            // Application names first: the first matching name of a process wins.
            return targetsOf().apps + TamperWatchlist::watchlist(m_policy());
        },
        [this](const ProcessEntry& entry, const QString& name) { return handleMatch(entry, name); });
}

// True means the process was terminated and reported; a false result leaves no report. A name that
// is both a blocked application and a tool is handled as a tool.
bool BlockingEngine::handleMatch(const ProcessEntry& entry, const QString& name)
{
    const QStringList tools = TamperWatchlist::watchlist(m_policy());
    const Callbacks reports = callbacks();
    if (tools.contains(name)) {
        // The loose match may have caught a process that merely lives in a folder of that name.
        if (!TamperWatchlist::isTool(entry, name))
            return false;
        // The start time goes along with the pid, since the system may reuse a pid for another
        // process.
        if (!m_monitor->terminate(entry.pid, m_intervals.forceAfter, entry.startTime))
            return false;
        const QString detail = name + QStringLiteral(" 在专注期间被拦截");
        m_tamperLog.record(TamperType::TamperToolBlocked, detail);
        onMain([reports, detail] { reports.onTamper(TamperType::TamperToolBlocked, detail); });
        if (m_log)
            m_log->warn(QStringLiteral("tamper tool blocked"), name);
        return true;
    }
    if (!m_monitor->terminate(entry.pid, m_intervals.forceAfter, entry.startTime))
        return false;
    onMain([reports, entry, name] { reports.onAppBlocked(entry, name); });
    return true;
}

void BlockingEngine::startTimers()
{
    // A repeated start() would otherwise leave the earlier pair of timers running beside the new
    // one.
    stopTimers();
    m_tamperTimer = new QTimer(m_context);
    m_tamperTimer->setTimerType(Qt::CoarseTimer);
    QObject::connect(m_tamperTimer, &QTimer::timeout, m_context, [this] { checkTamper(); });
    m_tamperTimer->start(intervalMilliseconds(m_intervals.tamper));

    m_scheduleTimer = new QTimer(m_context);
    m_scheduleTimer->setTimerType(Qt::CoarseTimer);
    QObject::connect(m_scheduleTimer, &QTimer::timeout, m_context, [this] {
        // Called directly on the engine thread, unlike the other reports, and before the sync, so
        // changes it makes right away already count in this round.
        callbacks().onScheduleTick(QDateTime::currentDateTime());
        // A removal whose forced rewrite failed is retried here, not at every tamper check.
        performSync(m_revertReported);
    });
    m_scheduleTimer->start(intervalMilliseconds(m_intervals.schedule));
    m_monitoring = true;
}

// Has to run on the engine thread, because a QTimer may not be stopped from another one.
void BlockingEngine::stopTimers()
{
    delete m_tamperTimer;
    m_tamperTimer = nullptr;
    delete m_scheduleTimer;
    m_scheduleTimer = nullptr;
    m_monitoring = false;
}

void BlockingEngine::reportClockChange(double drift)
{
    const QString shown = recordClockChange(drift);
    const Callbacks reports = callbacks();
    onMain([reports, shown] { reports.onTamper(TamperType::ClockChange, shown); });
}

// Writes the signed drift to the log and returns the text for the user, which leaves out the
// direction. A drift of -90.4 is rounded to -90 and recorded as 90 seconds with "慢".
QString BlockingEngine::recordClockChange(double drift)
{
    const qint64 seconds = std::llround(drift);
    const qint64 magnitude = std::abs(seconds);
    const QString direction = seconds < 0 ? QStringLiteral("慢") : QStringLiteral("快");
    m_tamperLog.record(TamperType::ClockChange,
                       QStringLiteral("系统时间被调整 %1 秒（%2）").arg(magnitude).arg(direction));
    if (m_log)
        m_log->warn(QStringLiteral("clock change detected"), QStringLiteral("drift %1s").arg(seconds));
    return QStringLiteral("系统时间被修改 %1 秒").arg(magnitude);
}

void BlockingEngine::checkTamper()
{
    const TamperPolicy policy = m_policy();
    if (policy.detectClockChanges) {
        const TimeGuard::Sample sample = m_timeGuard.sample();
        if (sample.drifted)
            reportClockChange(sample.drift);
    }

    // A removal already reported is not reported again until a write succeeds and resets the flag;
    // the clock check above goes on meanwhile.
    if (!policy.watchHostsFile || m_revertReported)
        return;
    QStringList applied;
    ActiveProvider isActive;
    {
        std::lock_guard guard(m_lock);
        applied = m_appliedHosts;
        isActive = m_isActive;
    }
    if (applied.isEmpty() || !isActive())
        return;
    if (hostsFileIntact(applied))
        return;
    m_tamperLog.record(TamperType::HostsReverted, QStringLiteral("hosts 文件中的拦截条目被移除"));
    const Callbacks reports = callbacks();
    onMain([reports] { reports.onTamper(TamperType::HostsReverted, QStringLiteral("hosts 拦截条目被移除")); });
    if (m_log)
        m_log->warn(QStringLiteral("hosts entries reverted, rewriting"));
    // Set before the rewrite, because a successful performSync resets it. Set afterwards, it would
    // stay on and silence later checks.
    m_revertReported = true;
    performSync(true);
}

// Reading and parsing the file is most of a check with many entries, and the file rarely changes: it is
// read again only when its stamp changed since it was last found whole. A stamp whose change time is
// recent may still share its clock tick with a write that came after it, so it is not relied on.
bool BlockingEngine::hostsFileIntact(const QStringList& applied)
{
    const QString path = m_shell.hostsPath();
    // The stamp is taken before the file is read, so a write during the read shows up as a
    // different stamp at the next check.
    const std::optional<FileStatus::Stamp> before = FileStatus::stamp(path);
    // The list is compared too: an unchanged file proves nothing about names it was not checked
    // for.
    if (before && m_intactHosts && m_intactHosts->stamp == *before && m_intactHosts->hosts == applied)
        return true;
    m_intactHosts.reset();
    if (!HostsFile(path).entriesIntact(applied))
        return false;
    const auto settledNs = qint64(m_intervals.hostsSettled * 1e9);
    // With hostsSettled at 2, a file changed one second ago is read again next time, and one
    // changed three seconds ago is remembered.
    if (before && before->changedNs < QDateTime::currentMSecsSinceEpoch() * 1'000'000 - settledNs)
        m_intactHosts = IntactHosts{*before, applied};
    return true;
}

void BlockingEngine::reportHostsError(const std::optional<QString>& message)
{
    Callbacks reports;
    {
        std::lock_guard guard(m_lock);
        // Only a change is passed on: two failures with the same message followed by a success
        // give two calls, first the message and then none.
        if (m_reportedHostsError == message)
            return;
        m_reportedHostsError = message;
        reports = m_callbacks;
    }
    onMain([reports, message] { reports.onHostsError(message); });
}

} // namespace tolvane
