// Load and save of a large state file: 2,000 website rules, 500 application rules, 200 schedules, and
// the same at a quarter of that to show how the cost grows.
#include "model/state_file.h"
#include "log/log.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tolvane;

namespace {

AppState largeState(int scale)
{
    AppState state = AppState::seeded();
    for (int i = 0; i < 2000 / scale; ++i) {
        WebsiteRule rule{QStringLiteral("w%1").arg(i),
                         QStringLiteral("site%1.example.com").arg(i),
                         RuleType::Domain,
                         QStringLiteral("工作"),
                         i % 3 != 0,
                         i,
                         {QStringLiteral("docs.example.com/path")}};
        state.blocklist.websites.push_back(rule);
    }
    for (int i = 0; i < 500 / scale; ++i)
        state.blocklist.apps.push_back({QStringLiteral("a%1").arg(i), QStringLiteral("应用 %1").arg(i),
                                        QStringLiteral("App%1.exe").arg(i), std::nullopt, true, i});
    for (int i = 0; i < 200 / scale; ++i)
        state.focusSchedules.push_back({QStringLiteral("s%1").arg(i),
                                        {1, 2, 3, 4, 5},
                                        i,
                                        i + 60,
                                        QStringLiteral("计划 %1").arg(i),
                                        ProtectionLevel::Regret,
                                        true,
                                        std::nullopt});
    return state;
}

void saveState(benchmark::State& bench)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    const AppState state = largeState(int(bench.range(0)));
    Log log(std::nullopt);
    for (auto _ : bench)
        StateFile::save(path, state, log);
    bench.SetLabel(QStringLiteral("%1 KiB").arg(QFileInfo(path).size() / 1024).toStdString());
}

void loadState(benchmark::State& bench)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    Log log(std::nullopt);
    StateFile::save(path, largeState(int(bench.range(0))), log);
    for (auto _ : bench)
        benchmark::DoNotOptimize(StateFile::load(path, log));
}

} // namespace

BENCHMARK(saveState)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(loadState)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

namespace {

void encodeState(benchmark::State& bench)
{
    const AppState state = largeState(1);
    for (auto _ : bench)
        benchmark::DoNotOptimize(StateFile::encode(state));
}

void buildJsonTree(benchmark::State& bench)
{
    const AppState state = largeState(1);
    for (auto _ : bench)
        benchmark::DoNotOptimize(state.toJson());
}

// What each save during a session encodes: the countdown changed, the rest did not.
void encodeSessionTick(benchmark::State& bench)
{
    AppState state = largeState(1);
    state.focusSession.state = FocusState::Running;
    state.focusSession.remainingSec = 1 << 30;
    StateFile::Encoder encoder;
    encoder.encode(state);
    for (auto _ : bench) {
        --state.focusSession.remainingSec;
        benchmark::DoNotOptimize(encoder.encode(state));
    }
}

} // namespace

BENCHMARK(encodeState)->Unit(benchmark::kMillisecond);
BENCHMARK(buildJsonTree)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeSessionTick)->Unit(benchmark::kMillisecond);
