/*
 * Measures the statistics log at its size limit, and the export and import of that log together
 * with a state of 2,000 rules. The events come from recordTypical and depend on the index alone,
 * so each run works on the same data. fullLog uses it to fill a log to StatsConstants::maxEvents,
 * which the encode, save, load and transfer benchmarks prepare before their timed loops. The
 * recording benchmark instead builds its log inside the loop, since filling it is what it
 * measures.
 */
#include "stats/stats_log.h"
#include "transfer/transfer.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QTimeZone>

namespace tolvane {
namespace {

// A fixed start in UTC keeps the recorded times independent of the clock and time zone of the
// machine.
const QDateTime base(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());

// Events as the service wiring records them: blocked sites with their page address, apps, sessions.
void recordTypical(StatsLog& log, int i)
{
    // Events lie 30 seconds apart, so event 2,880 falls exactly one day after the base and 100,000
    // events span almost 35 days.
    const QDateTime at = base.addSecs(i * 30);
    // The remainder also limits the names in each case. Sites only see multiples of 4, so i % 40
    // yields the ten hosts 0, 4, up to 36, and apps only get 1, 5 and 9 from i % 12. The page
    // addresses still differ, as they contain i itself.
    switch (i % 4) {
    case 0:
        log.record(StatEvent::SiteBlocked,
                   {.host = QStringLiteral("news%1.example.com").arg(i % 40),
                    .reason = QStringLiteral("https://news%1.example.com/articles/%2?ref=feed").arg(i % 40).arg(i),
                    .at = at});
        break;
    case 1:
        log.record(StatEvent::AppBlocked, {.name = QStringLiteral("游戏平台 %1").arg(i % 12), .at = at});
        break;
    case 2:
        // 1,500,000 ms is 25 minutes, and the end event gives one second less. These durations are
        // set directly and do not follow from the times, which put the end 30 seconds after the
        // start.
        log.record(StatEvent::SessionStart,
                   {.name = QStringLiteral("学习"), .mode = FocusMode::Pomodoro, .durationMs = 1500000, .at = at});
        break;
    default:
        log.record(StatEvent::SessionEnd, {.name = QStringLiteral("学习"), .durationMs = 1499000, .at = at});
        break;
    }
}

// Goes through record for each event, as in normal use, and stops at the capacity the log was
// created with. The load benchmark relies on this exact count.
StatsLog fullLog()
{
    StatsLog log(StatsConstants::maxEvents, QTimeZone::utc());
    for (int i = 0; i < StatsConstants::maxEvents; ++i)
        recordTypical(log, i);
    return log;
}

// Starts from a default state, not the seeded one, and leaves all 2,000 rules switched on.
AppState largeState()
{
    AppState state;
    for (int i = 0; i < 1500; ++i)
        state.blocklist.websites.push_back({QStringLiteral("w%1").arg(i),
                                            QStringLiteral("site%1.example.com").arg(i),
                                            RuleType::Domain,
                                            QStringLiteral("工作"),
                                            true,
                                            i,
                                            {QStringLiteral("docs.site%1.example.com").arg(i)}});
    for (int i = 0; i < 500; ++i)
        state.blocklist.apps.push_back({QStringLiteral("a%1").arg(i), QStringLiteral("应用 %1").arg(i),
                                        QStringLiteral("app%1").arg(i), std::nullopt, true, i});
    return state;
}

void BM_Record100kEvents(benchmark::State& s)
{
    for (auto _ : s) {
        // Created inside the loop so that each iteration begins with an empty log. Its
        // construction and destruction are therefore timed too.
        StatsLog log(StatsConstants::maxEvents, QTimeZone::utc());
        for (int i = 0; i < 100000; ++i)
            recordTypical(log, i);
        benchmark::DoNotOptimize(log.recordedCount());
    }
}
BENCHMARK(BM_Record100kEvents)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EncodeStatsFileAtLimit(benchmark::State& s)
{
    const StatsLog log = fullLog();
    for (auto _ : s)
        benchmark::DoNotOptimize(log.toJson().size());
}
BENCHMARK(BM_EncodeStatsFileAtLimit)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SaveStatsFileAtLimit(benchmark::State& s)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.json"));
    const StatsLog log = fullLog();
    for (auto _ : s) {
        // The result of save converts to true on failure, the reverse of a success flag.
        if (log.save(path))
            s.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveStatsFileAtLimit)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_LoadStatsFileAtLimit(benchmark::State& s)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.json"));
    (void)fullLog().save(path);
    for (auto _ : s) {
        const StatsLog log = StatsLog::load(path, QTimeZone::utc());
        // A load that returned fewer events would look like a faster one. The check also catches a
        // failed save before the loop, whose result is dropped there.
        if (log.recordedCount() != StatsConstants::maxEvents)
            s.SkipWithError("load lost events");
    }
}
BENCHMARK(BM_LoadStatsFileAtLimit)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ExportLargeState(benchmark::State& s)
{
    const AppState state = largeState();
    const StatsLog log = fullLog();
    for (auto _ : s) {
        // Collecting the bundle and encoding it are timed as one step. Passing the log's address
        // includes the statistics in the export.
        const QByteArray bytes = Transfer::encode(Transfer::make(state, &log, TransferSections::all())).value();
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_ExportLargeState)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ImportLargeState(benchmark::State& s)
{
    const StatsLog log = fullLog();
    const QByteArray bytes = Transfer::encode(Transfer::make(largeState(), &log, TransferSections::all())).value();
    for (auto _ : s) {
        // The result is a variant. If decoding gave something other than a bundle, std::get below
        // would throw, so a failed import is not timed as a quick one.
        Transfer::DecodeResult result = Transfer::decode(bytes);
        // State and log are new in each iteration, so no import meets the data of the one before.
        AppState state;
        Transfer::apply(std::get<ExportBundle>(result), state);
        StatsLog target(StatsConstants::maxEvents, QTimeZone::utc());
        Transfer::applyStats(std::get<ExportBundle>(result), target);
        benchmark::DoNotOptimize(state.blocklist.websites.size());
    }
}
BENCHMARK(BM_ImportLargeState)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
} // namespace tolvane
