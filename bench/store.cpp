// The store's hot paths on a state with 2,000 website rules: one change with its save, and one tick
// of a running session (the save it schedules does not run on the tick's path); and the check an export
// makes that its parts fit a state file, with 2,000 and 100,000 rules; and what the main thread does for one
// blocked report short in characters and long in bytes.
#include "base/text.h"
#include "log/log.h"
#include "stats/stats_log.h"
#include "store/state_store.h"
#include "transfer/transfer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tolvane;

namespace {

// Timers that never fire by themselves; the benchmark calls the callbacks it wants.
class HeldTimers final : public TimerSource {
public:
    struct Held final : Timer {
        void start(std::chrono::milliseconds, bool repeating, std::function<void()> callback) override
        {
            m_repeating = repeating;
            m_callback = std::move(callback);
            m_active = true;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }
        bool m_repeating = false;
        bool m_active = false;
        std::function<void()> m_callback;
    };

    std::unique_ptr<Timer> createTimer() override
    {
        auto timer = std::make_unique<Held>();
        m_all.push_back(timer.get());
        return timer;
    }

    void fireTicker()
    {
        for (Held* timer : m_all) {
            if (timer->m_active && timer->m_repeating)
                timer->m_callback();
        }
    }

    std::vector<Held*> m_all;
};

AppState largeState(int rules = 2000)
{
    AppState state = AppState::seeded();
    for (int i = 0; i < rules; ++i)
        state.blocklist.websites.push_back({QStringLiteral("w%1").arg(i),
                                            QStringLiteral("site%1.example.com").arg(i),
                                            RuleType::Domain,
                                            {},
                                            true,
                                            i,
                                            {}});
    return state;
}

struct Fixture {
    QTemporaryDir dir;
    Log log{std::nullopt};
    HeldTimers timers;
    std::unique_ptr<StateStore> store;

    explicit Fixture(int rules = 2000)
    {
        StateStoreOptions options;
        options.state = largeState(rules);
        options.fileUrl = dir.filePath(QStringLiteral("state.json"));
        options.log = &log;
        options.timers = &timers;
        store = std::make_unique<StateStore>(std::move(options));
    }
};

void mutateAndSave(benchmark::State& bench)
{
    Fixture f;
    qint64 i = 0;
    for (auto _ : bench) {
        f.store->setSettings([&](Settings& s) { s.penalty = ++i; });
        f.store->save();
    }
}

void sessionTick(benchmark::State& bench)
{
    Fixture f;
    f.store->startFocus(1 << 30, FocusMode::Oneoff, QStringLiteral("学习"), ProtectionLevel::None);
    const qint64 before = f.store->state().focusSession.remainingSec;
    for (auto _ : bench)
        f.timers.fireTicker();
    bench.counters["ticks"] = double(before - f.store->state().focusSession.remainingSec);
}

// Every part of the state exported: as after a save, which leaves the encoder the rules' texts.
void exportCheck(benchmark::State& bench)
{
    Fixture f(int(bench.range(0)));
    f.store->save();
    const ExportBundle bundle = Transfer::make(f.store->state(), nullptr, TransferSections::all());
    for (auto _ : bench) {
        if (!f.store->importable(bundle))
            bench.SkipWithError("not importable");
    }
}

// One report of 253 characters of 1,300 combining marks each (about 900 KB as a browser message), kept as the
// bridge cuts it (argument 0: in characters only, as it was; 1: in UTF-16 units as well), recorded as the
// application does (the recent blocks and a statistics event), with both files saved. Twenty such reports
// come first, so the recent blocks are full of them.
void blockReport(benchmark::State& bench)
{
    const bool bounded = bench.range(0) == 1;
    const QString heavy = QStringLiteral("a") + QString(1300, QChar(0x0301));
    const QString host = heavy.repeated(253) + QStringLiteral(".com");
    const QString url = QStringLiteral("https://x/") + heavy.repeated(90);
    const auto cut = [&](const QString& text, qsizetype limit) {
        return bounded ? leftGraphemesWithin(text, limit, 4 * limit) : leftGraphemes(text, limit);
    };
    Fixture f;
    StatsLog stats;
    const QString statsFile = f.dir.filePath(QStringLiteral("stats.json"));
    const auto report = [&] {
        const QString label = cut(host, 253);
        f.store->recordBlock(label, BlockKind::Website);
        stats.record(StatEvent::SiteBlocked, {.host = label, .reason = cut(url, 2048)});
        f.store->save();
        stats.save(statsFile);
    };
    for (int i = 0; i < 20; ++i)
        report();
    for (auto _ : bench)
        report();
    bench.counters["state KiB"] = double(QFileInfo(f.store->fileUrl()).size()) / 1024;
    bench.counters["stats KiB"] = double(QFileInfo(statsFile).size()) / 1024;
}

} // namespace

BENCHMARK(blockReport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(exportCheck)
    ->Arg(2000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(mutateAndSave)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(sessionTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
