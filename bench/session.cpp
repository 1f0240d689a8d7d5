// CPU of the real application during a focus session, side by side in one run: a session without rules,
// one with 20 application rules, one with 2,000 website rules, and beside them a bare loop that runs
// "ps -axo pid,command" twice a second (what the process monitor cost when it started ps). All run at
// the same time, so a loaded machine weighs on all alike. Each application has its own temporary home,
// hosts file and helper daemon (the helper serves root and administrators only, so run this as one).
// TOLVANE_BENCH_SECONDS sets the measured time (default 60); TOLVANE_BENCH_APP names another build's
// tolvane to measure in place of this one's (an earlier version, for a before-and-after figure), and
// TOLVANE_BENCH_BEFORE_APP another build's to run a session with 20 application rules of beside this one's
// in the same run. The argument is a number of idle processes of each shape (ordinary, without arguments,
// "#!" scripts, retitled) started beside them first, of the same user; sessionsBesideChurn's instead a
// number of processes that one spawner keeps alive, each with two arguments of 120,000 bytes and living 2 s.
// A second case measures what the window adds: the same session offscreen, with the focus screen shown
// on an X server (Xvfb) and with the window closed to the tray, each real window on an X server of its own.
#include "model/app_state.h"
#include "model/state_file.h"
#include "platform/child_process.h"

#include "app_window/session_processes.h"
#include "app_window/x_display.h"
#include "support/child_signal.h"
#include "support/idle_processes.h"
#include "support/proc_stat.h"
#include "support/process_churn.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace tolvane;

namespace {

// The first engine synchronisation, the hosts write and the first full process read come before this.
constexpr auto warmUp = std::chrono::seconds(5);

std::chrono::seconds measuredTime()
{
    const int seconds = qEnvironmentVariableIntValue("TOLVANE_BENCH_SECONDS");
    return std::chrono::seconds(seconds > 0 ? seconds : 60);
}

// CPU time of a running process, all its threads including those that ended, from its CPU clock (in
// nanoseconds: "/proc/<pid>/stat" counts in 10 ms ticks, too coarse for a session's fraction of a percent).
double processCpuSeconds(qint64 pid)
{
    clockid_t clock{};
    timespec used{};
    if (::clock_getcpuclockid(pid_t(pid), &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        return 0;
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

// CPU time of the children a process has waited for, from its "stat" (in clock ticks: nowhere else does the
// kernel tell another process's).
double waitedChildrenCpuSeconds(qint64 pid)
{
    const QByteArrayList fields = test::procStatFields(pid);
    // Fields 16 and 17 of the line (cutime, cstime); the list starts at field 3.
    return (fields.value(13).toDouble() + fields.value(14).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

// CPU time of the children this process has waited for (the ps runs), in microseconds.
double waitedChildrenCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

AppState runningSession(int appRules, int websiteRules)
{
    AppState state;
    state.focusSession.state = FocusState::Running;
    state.focusSession.mode = FocusMode::Oneoff;
    state.focusSession.protection = ProtectionLevel::None;
    state.focusSession.totalSec = 3600;
    state.focusSession.remainingSec = 3500;
    for (int i = 0; i < appRules; ++i) {
        const QString name = QStringLiteral("tolvane-bench-app-%1").arg(i);
        state.blocklist.apps.push_back(AppRule::create(name, name));
    }
    for (int i = 0; i < websiteRules; ++i)
        state.blocklist.websites.push_back(
            WebsiteRule::create(QStringLiteral("site-%1.bench.example").arg(i), RuleType::Domain));
    return state;
}

// One application in a session, in its own temporary home with its own helper daemon.
class SessionApp {
public:
    // Without a display the window is drawn offscreen.
    SessionApp(const char* label, int appRules, int websiteRules, const QString& display = {},
               const QString& program = {})
        : m_label(label)
    {
        for (const char* folder : {"home", "data/Tolvane", "config", "tmp"})
            QDir().mkpath(path(folder));
        QFile::setPermissions(path("tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile(path("hosts")).open(QIODevice::WriteOnly);
        StateFile::write(path("data/Tolvane/state.json"), runningSession(appRules, websiteRules));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path("home"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("tmp"));
        env.insert(QStringLiteral("TMPDIR"), path("tmp"));
        env.insert(QStringLiteral("TOLVANE_HOSTS_FILE"), path("hosts"));
        env.insert(QStringLiteral("TOLVANE_HELPER_SOCKET"), path("helper.sock"));
        if (display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), display);
        }
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_helper.setProcessEnvironment(env);
        m_helper.start(QStringLiteral(TOLVANE_HELPER_EXE), {});
        m_helper.waitForStarted();
        m_app.setProcessEnvironment(env);
        m_app.start(
            program.isEmpty() ? qEnvironmentVariable("TOLVANE_BENCH_APP", QStringLiteral(TOLVANE_APP)) : program, {});
        m_app.waitForStarted();
    }

    ~SessionApp()
    {
        for (QProcess* process : {&m_app, &m_helper}) {
            test::signalChild(*process, SIGTERM);
            process->waitForFinished(10000);
        }
    }

    // Past the start: the socket answers once the services run.
    bool waitForServices() const
    {
        for (int i = 0; i < 1500 && m_app.state() == QProcess::Running; ++i) {
            if (QFile::exists(path("tmp/tolvane-blocker.sock")))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Its own and its children's.
    double cpuSeconds() const
    {
        return processCpuSeconds(m_app.processId()) + waitedChildrenCpuSeconds(m_app.processId());
    }
    qint64 pid() const { return m_app.processId(); }
    const char* label() const { return m_label; }
    qint64 hostsBytes() const { return QFile(path("hosts")).size(); }

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    const char* m_label;
    QTemporaryDir m_dir;
    QProcess m_helper;
    QProcess m_app;
};

// The sessions and the ps loop side by side, beside whatever the caller started.
void measureSessionsBesidePsLoop(benchmark::State& bench)
{
    std::vector<std::unique_ptr<SessionApp>> apps;
    apps.push_back(std::make_unique<SessionApp>("no_rules", 0, 0));
    apps.push_back(std::make_unique<SessionApp>("apps_20", 20, 0));
    apps.push_back(std::make_unique<SessionApp>("websites_2000", 0, 2000));
    const QString earlierBuild = qEnvironmentVariable("TOLVANE_BENCH_BEFORE_APP");
    if (!earlierBuild.isEmpty())
        apps.push_back(std::make_unique<SessionApp>("apps_20_before", 20, 0, QString(), earlierBuild));
    for (const auto& app : apps) {
        if (!app->waitForServices()) {
            bench.SkipWithError("an application did not start its services");
            return;
        }
    }
    std::this_thread::sleep_for(warmUp);

    std::atomic<bool> done = false;
    double psSeconds = 0;
    int psRuns = 0;
    std::thread psLoop([&] {
        const double before = waitedChildrenCpuSeconds();
        auto next = std::chrono::steady_clock::now();
        while (!done) {
            runChild(QStringLiteral("/bin/ps"), {QStringLiteral("-axo"), QStringLiteral("pid,command")},
                     {.channels = ChildOutput::OutputOnly, .input = {}, .environment = {}, .started = {}});
            ++psRuns;
            next += std::chrono::milliseconds(500);
            std::this_thread::sleep_until(next);
        }
        psSeconds = waitedChildrenCpuSeconds() - before;
    });
    std::vector<double> before;
    for (const auto& app : apps)
        before.push_back(app->cpuSeconds());
    const std::chrono::seconds measured = measuredTime();
    std::this_thread::sleep_for(measured);
    std::vector<double> used;
    for (std::size_t i = 0; i < apps.size(); ++i)
        used.push_back(apps[i]->cpuSeconds() - before[i]);
    done = true;
    psLoop.join();

    const double seconds = double(measured.count());
    for (std::size_t i = 0; i < apps.size(); ++i)
        bench.counters[std::string(apps[i]->label()) + "_cpu_percent"] = 100 * used[i] / seconds;
    bench.counters["ps_loop_cpu_percent"] = 100 * psSeconds / seconds;
    bench.counters["ps_runs"] = psRuns;
    // The two goals: 20 application rules against the ps loop, 2,000 websites against no rules.
    bench.counters["apps_20_per_ps_loop"] = psSeconds > 0 ? used[1] / psSeconds : 0;
    bench.counters["websites_2000_per_no_rules"] = used[0] > 0 ? used[2] / used[0] : 0;
    bench.counters["websites_hosts_bytes"] = double(apps[2]->hostsBytes());
    if (apps.size() > 3)
        bench.counters["apps_20_before_per_ps_loop"] = psSeconds > 0 ? used[3] / psSeconds : 0;
}

void sessionsBesidePsLoop(benchmark::State& bench)
{
    for (auto _ : bench) {
        test::IdleProcesses idle;
        for (const auto shape : {test::IdleProcesses::Shape::Ordinary, test::IdleProcesses::Shape::Argless,
                                 test::IdleProcesses::Shape::Script, test::IdleProcesses::Shape::Retitled})
            idle.start(shape, int(bench.range(0)));
        measureSessionsBesidePsLoop(bench);
        bench.counters["idle_processes"] = double(idle.size());
    }
}

void sessionsBesideChurn(benchmark::State& bench)
{
    for (auto _ : bench) {
        const test::ProcessChurn churn(int(bench.range(0)), 2, 120000);
        if (!churn.running()) {
            bench.SkipWithError("the spawner did not start");
            return;
        }
        measureSessionsBesidePsLoop(bench);
        bench.counters["churning_processes"] = double(bench.range(0));
    }
}

// Waits (bounded) until `done` holds.
template <typename Predicate>
bool eventually(Predicate done)
{
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

void windowBesideOffscreen(benchmark::State& bench)
{
    for (auto _ : bench) {
        test::XServer shownServer;
        test::XServer hiddenServer;
        if (!shownServer.start() || !hiddenServer.start()) {
            bench.SkipWithError("Xvfb did not start");
            return;
        }
        SessionApp offscreen("offscreen", 0, 0);
        SessionApp shown("shown", 0, 0, shownServer.display());
        SessionApp hidden("hidden", 0, 0, hiddenServer.display());
        for (const SessionApp* app : {&offscreen, &shown, &hidden}) {
            if (!app->waitForServices()) {
                bench.SkipWithError("an application did not start its services");
                return;
            }
        }
        const QString title = QStringLiteral("澄·境");
        test::XDisplay shownDisplay(shownServer.display());
        test::XDisplay hiddenDisplay(hiddenServer.display());
        std::optional<unsigned> shownWindow;
        std::optional<unsigned> hiddenWindow;
        if (!eventually([&] { return (shownWindow = shownDisplay.window(shown.pid(), title)).has_value(); }) ||
            !eventually([&] { return (hiddenWindow = hiddenDisplay.window(hidden.pid(), title)).has_value(); }) ||
            !eventually([&] { return shownDisplay.isMapped(*shownWindow) && hiddenDisplay.isMapped(*hiddenWindow); })) {
            bench.SkipWithError("a window was never mapped");
            return;
        }
        // Closing only hides the window; the session goes on behind the tray.
        hiddenDisplay.requestClose(*hiddenWindow);
        if (!eventually([&] { return !hiddenDisplay.isMapped(*hiddenWindow); })) {
            bench.SkipWithError("closing did not hide the window");
            return;
        }
        std::this_thread::sleep_for(warmUp);

        const auto serverSeconds = [](test::XServer& server) {
            return processCpuSeconds(server.process().processId());
        };
        const double offscreenBefore = offscreen.cpuSeconds();
        const double shownBefore = shown.cpuSeconds();
        const double hiddenBefore = hidden.cpuSeconds();
        const double shownServerBefore = serverSeconds(shownServer);
        const double hiddenServerBefore = serverSeconds(hiddenServer);
        const std::chrono::seconds measured = measuredTime();
        std::this_thread::sleep_for(measured);
        // Percent of one core.
        const double seconds = double(measured.count()) / 100;
        const double offscreenCpu = (offscreen.cpuSeconds() - offscreenBefore) / seconds;
        const double shownCpu = (shown.cpuSeconds() - shownBefore) / seconds;
        const double hiddenCpu = (hidden.cpuSeconds() - hiddenBefore) / seconds;
        const double shownServerCpu = (serverSeconds(shownServer) - shownServerBefore) / seconds;
        const double hiddenServerCpu = (serverSeconds(hiddenServer) - hiddenServerBefore) / seconds;

        bench.counters["offscreen_cpu_percent"] = offscreenCpu;
        bench.counters["shown_cpu_percent"] = shownCpu;
        bench.counters["hidden_cpu_percent"] = hiddenCpu;
        bench.counters["shown_x_server_cpu_percent"] = shownServerCpu;
        bench.counters["hidden_x_server_cpu_percent"] = hiddenServerCpu;
        // The goal: what the shown window adds to the session, against the same session offscreen.
        bench.counters["shown_added_cpu_percent"] = shownCpu - offscreenCpu;
        bench.counters["hidden_added_cpu_percent"] = hiddenCpu - offscreenCpu;
    }
}

} // namespace

BENCHMARK(sessionsBesidePsLoop)->Arg(0)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(sessionsBesideChurn)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(windowBesideOffscreen)->Unit(benchmark::kSecond)->Iterations(1);
