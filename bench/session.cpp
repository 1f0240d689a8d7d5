// CPU of the real application during a focus session with 20 application rules, over 60 seconds,
// beside a bare loop that runs "ps -axo pid,command" twice a second (what the process monitor cost when
// it started ps). Both run at the same time, so a loaded machine weighs on both alike.
#include "model/app_state.h"
#include "model/state_file.h"
#include "platform/child_process.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace tolvane;

namespace {

constexpr auto measured = std::chrono::seconds(60);

// User and system CPU of a process in clock ticks (1/100 s); with children, those it has waited for.
double cpuTicks(const QString& statPath, bool children)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Fields 14 to 17 of the line (utime, stime, cutime, cstime); the list starts at field 3.
    const int first = children ? 13 : 11;
    return fields.value(first).toDouble() + fields.value(first + 1).toDouble();
}

AppState sessionWithAppRules(int count)
{
    AppState state;
    state.focusSession.state = FocusState::Running;
    state.focusSession.mode = FocusMode::Oneoff;
    state.focusSession.protection = ProtectionLevel::None;
    state.focusSession.totalSec = 3600;
    state.focusSession.remainingSec = 3500;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("tolvane-bench-app-%1").arg(i);
        state.blocklist.apps.push_back(AppRule::create(name, name));
    }
    return state;
}

void sessionBesidePsLoop(benchmark::State& bench)
{
    for (auto _ : bench) {
        QTemporaryDir dir;
        for (const char* folder : {"home", "data/Tolvane", "config", "tmp"})
            QDir().mkpath(dir.filePath(QString::fromLatin1(folder)));
        QFile::setPermissions(dir.filePath(QStringLiteral("tmp")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString hosts = dir.filePath(QStringLiteral("hosts"));
        QFile(hosts).open(QIODevice::WriteOnly);
        StateFile::write(dir.filePath(QStringLiteral("data/Tolvane/state.json")), sessionWithAppRules(20));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("TOLVANE_HOSTS_FILE"), hosts);
        env.insert(QStringLiteral("TOLVANE_HELPER_SOCKET"), dir.filePath(QStringLiteral("no-helper.sock")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TOLVANE_APP), {});
        app.waitForStarted();
        // Past the start: the socket answers once the services run.
        const QString socket = dir.filePath(QStringLiteral("tmp/tolvane-blocker.sock"));
        while (!QFile::exists(socket) && app.state() == QProcess::Running)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const QString appStat = QStringLiteral("/proc/%1/stat").arg(app.processId());

        std::atomic<bool> done = false;
        double psTicks = 0;
        int psRuns = 0;
        std::thread psLoop([&] {
            const double before = cpuTicks(QStringLiteral("/proc/self/stat"), true);
            auto next = std::chrono::steady_clock::now();
            while (!done) {
                runChild(QStringLiteral("/bin/ps"), {QStringLiteral("-axo"), QStringLiteral("pid,command")},
                         {.channels = ChildOutput::OutputOnly, .input = {}, .environment = {}, .started = {}});
                ++psRuns;
                next += std::chrono::milliseconds(500);
                std::this_thread::sleep_until(next);
            }
            psTicks = cpuTicks(QStringLiteral("/proc/self/stat"), true) - before;
        });
        const double appBefore = cpuTicks(appStat, false);
        std::this_thread::sleep_for(measured);
        const double appTicks = cpuTicks(appStat, false) - appBefore;
        done = true;
        psLoop.join();
        ::kill(pid_t(app.processId()), SIGTERM);
        app.waitForFinished(10000);

        const double seconds = double(measured.count());
        // Ticks are 1/100 s: over the measured seconds, ticks / seconds is the percentage of one core.
        bench.counters["app_cpu_percent"] = appTicks / seconds;
        bench.counters["ps_loop_cpu_percent"] = psTicks / seconds;
        bench.counters["ps_runs"] = psRuns;
    }
}

} // namespace

BENCHMARK(sessionBesidePsLoop)->Unit(benchmark::kSecond)->Iterations(1);
