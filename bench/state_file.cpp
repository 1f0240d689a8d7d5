// Load and save of a large state file: 2,000 website rules, 500 application rules, 200 schedules, and
// the same at a quarter of that to show how the cost grows; saves at 100,000 website rules.
#include "model/state_file.h"
#include "log/log.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tolvane;

namespace {

// The scale divides the rule counts in whole numbers: 1 gives 2,000, 500 and 200 entries, 4 gives
// 500, 125 and 50. It must not be zero, and above 200 no schedule is left. The entries are
// appended to whatever the seeded state already holds.
AppState largeState(int scale)
{
    AppState state = AppState::seeded();
    for (int i = 0; i < 2000 / scale; ++i) {
        // Rules 0, 3, 6 and so on get false for their flag, so a third of the list is switched off
        // and both values are written and read.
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
    // The two numbers run from 0 and 60 for s0 to 199 and 259 for s199, so no two schedules are
    // alike.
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

// The state is built before the loop, so only the saves are timed. The benchmark's argument is the
// divisor handed to largeState.
void saveState(benchmark::State& bench)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    const AppState state = largeState(int(bench.range(0)));
    Log log(std::nullopt);
    for (auto _ : bench)
        StateFile::save(path, state, log);
    // The size is that of the file the last iteration left, rounded down: 700,000 bytes would be
    // labelled 683 KiB.
    bench.SetLabel(QStringLiteral("%1 KiB").arg(QFileInfo(path).size() / 1024).toStdString());
}

// One save before the loop provides the file, and each iteration reads that same file. The loaded
// result is also destroyed inside the loop, so its teardown is part of the time.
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

// If the cost grows in step with the number of rules, the time for argument 1 is about four times
// that for argument 4. The aggregates are taken over the five repetitions.
BENCHMARK(saveState)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(loadState)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

namespace {

// Uses the same state as saveState with argument 1 but passes no path, so the gap between the two
// shows roughly what writing the file adds.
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
    // 1,073,741,824 seconds, one taken off per iteration, so the countdown stays above zero
    // however many iterations the library chooses.
    state.focusSession.remainingSec = 1 << 30;
    StateFile::Encoder encoder;
    // The encoder sees the whole state once before timing starts. Without this the first timed
    // iteration would carry the cost of a first encode.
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

namespace {

AppState hundredThousandRules()
{
    AppState state = AppState::seeded();
    // The number is a total and not an addition: rules already in the seeded list count towards
    // it.
    state.blocklist.websites.reserve(100000);
    // Zero padding to six digits makes the host names equally long, from site000000 to site099999.
    // The number after the flag repeats every 50 rules, so rules 7, 57 and 107 share the value 7.
    for (int i = 0; i < 100000; ++i)
        state.blocklist.websites.push_back({QStringLiteral("w%1").arg(i),
                                            QStringLiteral("site%1.example.com").arg(i, 6, 10, QChar(u'0')),
                                            RuleType::Domain,
                                            std::nullopt,
                                            i % 3 != 1,
                                            i % 50,
                                            {}});
    return state;
}

// The first save of a state with 100,000 website rules (too large for the pretty form: both forms are
// encoded), then each save after one rule deleted, after one switched, and during a session.
void firstSave100k(benchmark::State& bench)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    const AppState state = hundredThousandRules();
    for (auto _ : bench) {
        // A new encoder for each iteration makes each one a first save. Declared outside the loop,
        // it would carry over what it kept from the previous iteration.
        StateFile::Encoder encoder;
        StateFile::writeBytes(path, *encoder.fileBytes(state));
    }
    bench.SetLabel(QStringLiteral("%1 KiB").arg(QFileInfo(path).size() / 1024).toStdString());
}

void saveAfterAChange100k(benchmark::State& bench)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    AppState state = hundredThousandRules();
    StateFile::Encoder encoder;
    // Untimed first call, so that the loop measures only saves that follow an earlier one.
    encoder.fileBytes(state);
    std::size_t at = 0;
    for (auto _ : bench) {
        switch (bench.range(0)) {
        case 0:
            // Moving up the later rules is timed along with the save. Twenty iterations take away
            // only 20 rules, so the list stays close to its full length.
            state.blocklist.websites.erase(state.blocklist.websites.begin() + std::ptrdiff_t(at));
            break;
        case 1:
            state.blocklist.websites[at].enabled = !state.blocklist.websites[at].enabled;
            break;
        default:
            --state.focusSession.remainingSec;
        }
        // The remainder is taken after the deletion, from the new size, so the index is valid for
        // the next iteration. The steps go to 0, 997, 1994 and so on, which spreads the changes
        // over the list.
        at = (at + 997) % state.blocklist.websites.size();
        StateFile::writeBytes(path, *encoder.fileBytes(state));
    }
}

} // namespace

// The fixed count keeps the library from choosing its own number of iterations for such a slow
// case.
BENCHMARK(firstSave100k)->Unit(benchmark::kMillisecond)->Iterations(3);
// 0: a rule deleted, 1: a rule switched, 2: a session's tick.
BENCHMARK(saveAfterAChange100k)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(20);
