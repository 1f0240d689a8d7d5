// Enforcement costs: matching a large process table against a long watch list, rendering a hosts file
// with many blocked names, one engine synchronisation with many website rules, one read of the real
// process table from /proc beside the ps child it replaced, and how long a watched program runs.
#include "enforcement/blocked_hosts.h"
#include "enforcement/blocking_engine.h"
#include "enforcement/hosts_file.h"
#include "enforcement/privileged_shell.h"
#include "enforcement/process_list.h"
#include "enforcement/process_monitor.h"
#include "log/log.h"
#include "platform/admin_prompt.h"
#include "platform/child_process.h"
#include "platform/process_control.h"
#include "platform/process_table.h"
#include "platform/process_tracker.h"
#include "protection/tamper_log.h"
#include "protection/time_guard.h"
#include "support/idle_processes.h"
#include "support/process_churn.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace tolvane;

namespace {

QString processTable(int lines)
{
    QString table = QStringLiteral("    PID COMMAND\n");
    for (int i = 0; i < lines; ++i) {
        switch (i % 4) {
        case 0:
            table += QStringLiteral("%1 /usr/lib/app%2/bin/app%2 --type=renderer --field-trial-handle=%3\n")
                         .arg(1000 + i, 7)
                         .arg(i)
                         .arg(i * 7919);
            break;
        case 1:
            table +=
                QStringLiteral("%1 /usr/bin/python3 /home/user/projects/tool%2.py --verbose\n").arg(1000 + i, 7).arg(i);
            break;
        case 2:
            table += QStringLiteral("%1 [kworker/%2:1-events]\n").arg(1000 + i, 7).arg(i % 8);
            break;
        default:
            table += QStringLiteral("%1 /opt/Vendor App %2/bin/vendor-helper\n").arg(1000 + i, 7).arg(i);
            break;
        }
    }
    return table;
}

QStringList watchedNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(i % 2 ? QStringLiteral("Game%1.app").arg(i) : QStringLiteral("chat-client-%1").arg(i));
    names.append(QStringLiteral("app1996"));
    return names;
}

void parseAndMatchProcessTable(benchmark::State& bench)
{
    const QString table = processTable(2000);
    const QStringList names = watchedNames(200);
    for (auto _ : bench) {
        const std::vector<ProcessEntry> entries = ProcessList::parse(table);
        const ProcessList::Matcher matcher(names);
        int matched = 0;
        for (const ProcessEntry& entry : entries)
            matched += matcher.firstMatch(entry).has_value();
        benchmark::DoNotOptimize(matched);
    }
}

QStringList manyHosts(int count)
{
    QStringList hosts;
    for (int i = 0; i < count; ++i)
        hosts.append(QStringLiteral("site%1.example.com").arg(i));
    return hosts;
}

void renderHostsFile(benchmark::State& bench)
{
    const QByteArray existing("127.0.0.1\tlocalhost\n127.0.1.1\tworkstation\n\n"
                              "# The following lines are desirable for IPv6 capable hosts\n"
                              "::1     localhost ip6-localhost ip6-loopback\n"
                              "ff02::1 ip6-allnodes\nff02::2 ip6-allrouters\n");
    const QStringList hosts = manyHosts(10000);
    // Re-rendering its own output is the common case: the old block is dropped and written anew.
    const QByteArray current = HostsFile::render(existing, hosts);
    for (auto _ : bench)
        benchmark::DoNotOptimize(HostsFile::render(current, hosts));
}

void hostsForWebsitePatterns(benchmark::State& bench)
{
    QStringList patterns;
    for (int i = 0; i < 5000; ++i) {
        switch (i % 3) {
        case 0:
            patterns.append(QStringLiteral("site%1.example.com").arg(i));
            break;
        case 1:
            patterns.append(QStringLiteral("*.news%1.example.org").arg(i));
            break;
        default:
            patterns.append(QStringLiteral("keyword%1").arg(i));
            break;
        }
    }
    for (auto _ : bench)
        benchmark::DoNotOptimize(BlockedHosts::forPatterns(patterns));
}

QStringList websitePatterns(int count, const QString& first)
{
    QStringList patterns{first};
    for (int i = 1; i < count; ++i)
        patterns.append(i % 2 ? QStringLiteral("site%1.example.com").arg(i)
                              : QStringLiteral("*.news%1.example.org").arg(i));
    return patterns;
}

// One synchronisation through the engine's thread: patterns to host names, the comparison, rendering and
// the atomic write of a real hosts file in a temporary folder. Each round alternates between two rule
// sets that differ in one pattern, so every round writes.
void engineSynchronisation(benchmark::State& bench)
{
    static char name[] = "bench_enforcement";
    char* argv[] = {name, nullptr};
    int argc = 1;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString hostsPath = dir.filePath(QStringLiteral("hosts"));
    QFile seed(hostsPath);
    seed.open(QIODevice::WriteOnly);
    seed.write("127.0.0.1 localhost\n");
    seed.close();

    Log log(std::nullopt);
    PrivilegedShell shell(&log, hostsPath, AdminPrompt::pkexec(dir.filePath(QStringLiteral("no-prompt"))));
    shell.setDnsFlushCommand(std::nullopt);
    TamperLog tamperLog;
    TimeGuard timeGuard;
    BlockingEngine engine(shell, nullptr, std::make_unique<ProcessMonitor>(), tamperLog, timeGuard, nullptr,
                          {3600, 3600, 1.0});
    const QStringList sets[2] = {websitePatterns(5000, QStringLiteral("aaa-first.example.com")),
                                 websitePatterns(5000, QStringLiteral("aab-first.example.com"))};
    std::mutex lock;
    int current = 0;
    engine.configure(
        [&] {
            std::lock_guard guard(lock);
            return BlockTargets{sets[current], {}};
        },
        [] { return true; });

    for (auto _ : bench) {
        {
            std::lock_guard guard(lock);
            current = 1 - current;
        }
        const QString expected =
            current ? QStringLiteral("aab-first.example.com") : QStringLiteral("aaa-first.example.com");
        engine.sync();
        for (;;) {
            const QStringList hosts = engine.currentHosts();
            if (!hosts.isEmpty() && hosts.first() == expected)
                break;
            std::this_thread::yield();
        }
    }
    bench.SetLabel(QStringLiteral("%1 names").arg(engine.currentHosts().size()).toStdString());
}

// CPU time of the waited-for children of this process, in clock ticks of 1/100 s (the fixed unit the
// kernel reports to user space).
double childCpuTicks()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Fields 16 and 17 of the line (cutime, cstime); the list starts at field 3.
    return fields.value(13).toDouble() + fields.value(14).toDouble();
}

// Sleeping children until the table holds at least `count` processes, so the read is timed over a
// table of a known size whatever else runs here.
class TableFiller {
public:
    explicit TableFiller(size_t count)
    {
        while (ProcessTable::read().value_or(std::vector<ProcessTable::Row>()).size() < count) {
            auto child = std::make_unique<QProcess>();
            child->start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
            if (!child->waitForStarted())
                break;
            m_children.push_back(std::move(child));
        }
    }
    ~TableFiller()
    {
        for (const auto& child : m_children) {
            child->kill();
            child->waitForFinished();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_children;
};

// One tick's table: read from /proc and matched against 20 rules, as the monitor does twice a second.
void readProcessTable(benchmark::State& bench)
{
    const TableFiller filler(150);
    const QStringList names = watchedNames(20);
    size_t rows = 0;
    for (auto _ : bench) {
        const std::vector<ProcessTable::Row> table = ProcessTable::read().value_or(std::vector<ProcessTable::Row>());
        const ProcessList::Matcher matcher(names);
        int matched = 0;
        for (const ProcessTable::Row& row : table)
            matched += matcher.firstMatch(ProcessMonitor::entryOf(row)).has_value();
        benchmark::DoNotOptimize(matched);
        rows = table.size();
    }
    bench.counters["processes"] = double(rows);
}

// What one tick of the monitor reads: this user's processes, and of those only the matching ones whole.
void pollAsTheMonitorDoes(benchmark::State& bench)
{
    const TableFiller filler(150);
    const ProcessList::Matcher matcher(watchedNames(20));
    const ProcessTable::Filter filter{.user = ownUserId(), .names = [&matcher](const ProcessTable::Names& names) {
                                          return matcher.firstMatch(ProcessMonitor::entryOf(names)).has_value();
                                      }};
    for (auto _ : bench)
        benchmark::DoNotOptimize(ProcessTable::read(filter));
    bench.counters["processes"] = double(ProcessTable::read().value_or(std::vector<ProcessTable::Row>()).size());
}

// Idle processes of this user beside a benchmark: the first argument is a number of each shape, the
// second which shapes: 0 those started without arguments, 1 also ordinary ones, "#!" scripts and
// retitled ones. Started once for all the runs of a benchmark (thousands take a while), ended with the
// next set or the program.
void startIdle(const benchmark::State& bench)
{
    static std::unique_ptr<test::IdleProcesses> idle;
    static std::pair<qint64, qint64> started{-1, -1};
    const std::pair<qint64, qint64> wanted{bench.range(0), bench.range(1)};
    if (started == wanted)
        return;
    idle = std::make_unique<test::IdleProcesses>();
    started = wanted;
    idle->start(test::IdleProcesses::Shape::Argless, int(wanted.first));
    if (wanted.second == 0)
        return;
    for (const auto shape : {test::IdleProcesses::Shape::Ordinary, test::IdleProcesses::Shape::Script,
                             test::IdleProcesses::Shape::Retitled})
        idle->start(shape, int(wanted.first));
}

// The same tick with what the last tick learnt: only new or changed processes are read, beside idle
// processes (see startIdle).
void pollIncrementallyAsTheMonitorDoes(benchmark::State& bench)
{
    const TableFiller filler(150);
    startIdle(bench);
    const ProcessList::Matcher matcher(watchedNames(20));
    const ProcessTable::Filter filter{.user = ownUserId(),
                                      .names =
                                          [&matcher](const ProcessTable::Names& names) {
                                              return matcher.firstMatch(ProcessMonitor::entryOf(names)).has_value();
                                          },
                                      .namesGeneration = 1};
    ProcessTable::Tracker tracker;
    // Past the settling of the processes just started.
    for (int look = 0; look < 6; ++look) {
        tracker.read(filter);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    for (auto _ : bench)
        benchmark::DoNotOptimize(tracker.read(filter));
    bench.counters["processes"] = double(tracker.knownCount());
}

// The same table from a ps child, for comparison: the CPU time is mostly the child's.
void runPsForComparison(benchmark::State& bench)
{
    const TableFiller filler(150);
    const QStringList names = watchedNames(20);
    const double before = childCpuTicks();
    size_t rows = 0;
    for (auto _ : bench) {
        const ChildResult ps =
            runChild(QStringLiteral("/bin/ps"), {QStringLiteral("-axo"), QStringLiteral("pid,command")},
                     {.channels = ChildOutput::OutputOnly,
                      .input = {},
                      .environment = {QStringLiteral("LC_ALL=C.UTF-8")},
                      .started = {}});
        const std::vector<ProcessEntry> entries = ProcessList::parse(QString::fromUtf8(ps.output));
        const ProcessList::Matcher matcher(names);
        int matched = 0;
        for (const ProcessEntry& entry : entries)
            matched += matcher.firstMatch(entry).has_value();
        benchmark::DoNotOptimize(matched);
        rows = entries.size();
    }
    const double ticks = childCpuTicks() - before;
    bench.counters["processes"] = double(rows);
    bench.counters["ps_cpu_ms"] = benchmark::Counter(ticks * 10.0 / double(bench.iterations()));
}

// From the start of a watched program to its end by the monitor, as a session's monitor runs it (twice a
// second, 20 rules): the median and the 95th percentile over 100 starts at random moments of the ticks,
// drawn anew in each run (with one fixed draw every run would repeat the same few slowest starts).
// The first argument 0 starts a copy of sleep by its path; 1 a "#!" shell script by its path. The second
// what runs beside: 0 nothing more, 1 sixteen processes with titles of 130,000 bytes of another user
// (nobody, when this is root; else of this user), 2 a thousand idle processes of each shape of this user,
// 3 a spawner keeping a thousand processes of this user alive, each with two arguments of 120,000 bytes and
// living 2 s.
void execToStop(benchmark::State& bench)
{
    static char name[] = "bench_enforcement";
    char* argv[] = {name, nullptr};
    int argc = 1;
    QCoreApplication app(argc, argv);
    test::IdleProcesses beside;
    if (bench.range(1) == 1)
        beside.start(test::IdleProcesses::Shape::LongTitled, 16,
                     ::geteuid() == 0 ? std::optional<uid_t>(65534) : std::nullopt);
    if (bench.range(1) == 2) {
        for (const auto shape : {test::IdleProcesses::Shape::Ordinary, test::IdleProcesses::Shape::Argless,
                                 test::IdleProcesses::Shape::Script, test::IdleProcesses::Shape::Retitled})
            beside.start(shape, 1000);
    }
    const std::optional<test::ProcessChurn> churn =
        bench.range(1) == 3 ? std::make_optional<test::ProcessChurn>(1000, 2, 120000) : std::nullopt;
    QTemporaryDir dir;
    const QString watched = QStringLiteral("tolvane-bench-exec-%1").arg(QCoreApplication::applicationPid());
    const QString program = dir.filePath(watched);
    if (bench.range(0) == 0) {
        QFile::copy(QStringLiteral("/bin/sleep"), program);
    } else {
        QFile script(program);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nsleep 60\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList rules = watchedNames(19);
    rules.append(watched);
    ProcessMonitor monitor;
    monitor.start([&rules] { return rules; },
                  [&monitor](const ProcessEntry& entry, const QString&) {
                      return monitor.terminate(entry.pid, 1.0, entry.startTime);
                  });
    // What runs beside is learnt by the monitor's first looks, before the first start.
    if (beside.size() > 0 || churn)
        std::this_thread::sleep_for(std::chrono::seconds(3));
    std::vector<double> milliseconds;
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pause(0, 500);
    for (auto _ : bench) {
        for (int round = 0; round < 100; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            QProcess started;
            QElapsedTimer timer;
            timer.start();
            started.start(program, {QStringLiteral("60")});
            if (!started.waitForStarted() || !started.waitForFinished(10000)) {
                bench.SkipWithError("the monitor did not stop the program");
                return;
            }
            milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    monitor.stop();
    std::sort(milliseconds.begin(), milliseconds.end());
    bench.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    bench.counters["p95_ms"] = milliseconds[milliseconds.size() * 95 / 100];
    bench.counters["max_ms"] = milliseconds.back();
}

} // namespace

BENCHMARK(parseAndMatchProcessTable)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(renderHostsFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(hostsForWebsitePatterns)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(engineSynchronisation)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(readProcessTable)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(pollAsTheMonitorDoes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(pollIncrementallyAsTheMonitorDoes)
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(runPsForComparison)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(execToStop)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({0, 3})
    ->Args({1, 3})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
