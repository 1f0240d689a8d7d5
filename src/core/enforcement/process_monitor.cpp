#include "enforcement/process_monitor.h"

#include "enforcement/process_list.h"
#include "log/log.h"
#include "platform/app_paths.h"
#include "platform/process_control.h"
#include "platform/process_table.h"

#include <cmath>
#include <limits>

#include <QObject>
#include <QTimer>

namespace tolvane {
namespace {

ProcessEntry rowEntry(const ProcessTable::Row& row)
{
    return ProcessMonitor::entryOf(row, row.pid, row.startTime);
}

int millisecondsOrZero(double seconds)
{
    if (!(seconds > 0))
        return 0;
    return int(std::min(std::ceil(seconds * 1000.0), double(std::numeric_limits<int>::max())));
}

} // namespace

ProcessMonitor::ProcessMonitor(double interval, Log* log)
    : m_interval(interval)
    , m_log(log)
{
    m_thread.setObjectName(AppPaths::bundleIdentifier() + QStringLiteral(".process-monitor"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    // The context and the timers it owns end on their own thread.
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

ProcessMonitor::~ProcessMonitor()
{
    stop();
    m_thread.quit();
    m_thread.wait();
}

void ProcessMonitor::onQueue(const std::function<void()>& work)
{
    if (QThread::currentThread() == &m_thread)
        work();
    else
        QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
}

void ProcessMonitor::start(WatchlistProvider watchlist, MatchHandler onMatch)
{
    onQueue([&] {
        delete m_timer;
        m_timer = new QTimer(m_context);
        m_timer->setTimerType(Qt::CoarseTimer);
        m_timer->setInterval(millisecondsOrZero(m_interval));
        QObject::connect(m_timer, &QTimer::timeout, m_context, [this] { tick(); });
        m_watchlist = std::move(watchlist);
        m_handler = std::move(onMatch);
        m_inFlight = false;
        m_timer->start();
        m_running = true;
        QMetaObject::invokeMethod(
            m_context, [this] { tick(); }, Qt::QueuedConnection);
    });
}

void ProcessMonitor::stop()
{
    onQueue([this] {
        delete m_timer;
        m_timer = nullptr;
        m_watchlist = nullptr;
        m_handler = nullptr;
        m_inFlight = false;
        m_running = false;
        m_table.clear();
    });
}

std::optional<std::vector<ProcessTable::Row>> ProcessMonitor::readTable(const ProcessTable::Filter& filter) const
{
    QString error;
    std::optional<std::vector<ProcessTable::Row>> rows = ProcessTable::read(filter, &error);
    if (!rows && m_log)
        m_log->error(QStringLiteral("could not read the process table"), error);
    return rows;
}

std::optional<std::vector<ProcessTable::Row>> ProcessMonitor::pollTable(const ProcessTable::Filter& filter)
{
    QString error;
    std::optional<std::vector<ProcessTable::Row>> rows = m_table.read(filter, &error);
    if (!rows && m_log)
        m_log->error(QStringLiteral("could not read the process table"), error);
    return rows;
}

std::vector<ProcessEntry> ProcessMonitor::snapshot() const
{
    std::vector<ProcessEntry> entries;
    for (const ProcessTable::Row& row : readTable({}).value_or(std::vector<ProcessTable::Row>()))
        entries.push_back(rowEntry(row));
    return entries;
}

ProcessEntry ProcessMonitor::entryOf(const ProcessTable::Names& names, qint64 pid, quint64 startTime)
{
    ProcessEntry entry{pid, names.command, startTime, names.program, names.file};
    entry.script = names.script;
    entry.scriptFile = names.scriptFile;
    entry.taskName = names.taskName;
    return entry;
}

bool ProcessMonitor::isSpared(const ProcessEntry& entry)
{
    // The application's own programs, and what ending would end the user's session.
    static const QStringList ownPrograms{QStringLiteral("tolvane"), QStringLiteral("tolvane-native-host"),
                                         QStringLiteral("tolvane-helper")};
    // Only the file it runs tells, which its starter cannot choose: a program started under one of these
    // names, or whose file cannot be read, is not spared.
    return isSparedPid(entry.pid) || (!entry.file.isEmpty() && ownPrograms.contains(entry.file));
}

bool ProcessMonitor::isSparedPid(qint64 pid)
{
    return pid <= 1 || pid == ownProcessId() || pid == ownSessionLeader();
}

void ProcessMonitor::tick()
{
    if (m_inFlight || !m_watchlist || !m_handler)
        return;
    const QStringList names = m_watchlist();
    if (names.isEmpty()) {
        // Between polls nothing is watched: what was learnt would grow old.
        m_table.clear();
        return;
    }
    m_inFlight = true;

    if (!m_matcher || names != m_watched) {
        m_watched = names;
        m_matcher.emplace(names);
        ++m_watchedGeneration;
    }
    const ProcessList::Matcher& matcher = *m_matcher;
    const quint32 user = ownUserId();
    // The handler of this tick; a stop from inside it must not pull it away mid-call.
    const MatchHandler handler = m_handler;
    // Only this user's matching processes are read whole; the rest cost a look at what shows a change.
    // The matcher never looks at a program's arguments, so the command is not tested.
    const ProcessTable::Filter filter{
        .user = user,
        .names =
            [&matcher](const ProcessTable::Names& names) { return matcher.firstMatch(entryOf(names)).has_value(); },
        .namesGeneration = m_watchedGeneration,
        .testsCommand = false};
    std::set<qint64> present;
    for (const ProcessTable::Row& row : pollTable(filter).value_or(std::vector<ProcessTable::Row>())) {
        present.insert(row.pid);
        const ProcessEntry entry = rowEntry(row);
        if (isSpared(entry))
            continue;
        const std::optional<qsizetype> match = matcher.firstMatch(entry);
        if (!match)
            continue;
        const std::pair<qint64, quint64> key{entry.pid, entry.startTime};
        if (m_handled.count(key))
            continue;
        if (handler(entry, names[*match]))
            m_handled.insert(key);
    }
    // A process handed over that no longer matches may be handed over again once it does.
    std::erase_if(m_handled, [&present](const auto& key) { return !present.count(key.first); });
    m_inFlight = false;
}

bool ProcessMonitor::terminate(qint64 pid, double forceAfter, std::optional<quint64> startTime)
{
    if (isSparedPid(pid) || pid > std::numeric_limits<qint32>::max())
        return false;
    const std::shared_ptr<ProcessHandle> process = ProcessHandle::open(pid);
    if (!process)
        return false;
    const std::optional<ProcessStamp> stamp = process->stamp();
    if (!stamp || stamp->uid != ownUserId() || (startTime && *startTime != stamp->startTime))
        return false;
    if (!process->send(ProcessSignal::Terminate))
        return false;
    const int delay = millisecondsOrZero(forceAfter);
    QMetaObject::invokeMethod(
        m_context,
        [this, process, delay] {
            auto* timer = new QTimer(m_context);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, m_context, [process, timer] {
                if (process->isAlive())
                    process->send(ProcessSignal::Kill);
                timer->deleteLater();
            });
            timer->start(delay);
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace tolvane
