/*
 * Times the schedule resolver on a large generated configuration: what is blocked at one moment,
 * when that next changes, and when the next opening comes. typicalConfig draws it from a fixed
 * seed, so within one build every benchmark starts from the same data. Two of them then edit their
 * copy to force one path through the resolver. The configuration is built before the timed loop,
 * and all moments are in the one zone that zone() returns.
 */
#include <random>

#include <benchmark/benchmark.h>

#include <QTimeZone>

#include "blockconfig/schedule_resolver.h"

namespace {

using namespace tolvane;

constexpr int categoryCount = 100;
constexpr int ruleCount = 500;
constexpr int breakCount = 50;

// Built on first use, which lets the namespace-level start below call it during its own
// initialisation.
const QTimeZone& zone()
{
    static const QTimeZone berlin("Europe/Berlin");
    return berlin;
}

// Keeps each day with a chance of about two in three, in ascending order without duplicates. The
// list can come out empty.
std::vector<qint64> randomDays(std::mt19937& random)
{
    std::vector<qint64> days;
    for (qint64 day = 0; day < 7; ++day) {
        if (random() % 3 != 0)
            days.push_back(day);
    }
    return days;
}

// Minutes from midnight: the start is a quarter hour from 0 to 1425, the length 30 to 480 in steps
// of 30. The end is not wrapped at 1440: draws of 92 and 5 give 1380 to 1560, that is 23:00 to
// 02:00 the next day.
TimeWindow randomWindow(std::mt19937& random)
{
    const qint64 start = qint64(random() % 96) * 15;
    return TimeWindow(start, start + 30 + qint64(random() % 16) * 30);
}

// 100 categories of 12 sites (some shared between categories) and 4 apps, 500 rules on random days and
// windows (one in 20 for every category, one in 10 for another user) and 50 breaks.
BlockConfig typicalConfig()
{
    std::mt19937 random(20260301);
    BlockConfig config;
    for (int i = 0; i < categoryCount; ++i) {
        BlockCategory category(std::nullopt, QStringLiteral("Category %1").arg(i));
        for (int j = 0; j < 12; ++j)
            category.websites.append(QStringLiteral("site%1.example.com").arg(random() % 1000));
        for (int j = 0; j < 4; ++j)
            category.apps.append(QStringLiteral("App%1").arg(random() % 300));
        config.categories.push_back(category);
    }
    for (int i = 0; i < ruleCount; ++i) {
        // Left empty for every twentieth rule, 25 of the 500, which then applies to every
        // category.
        std::optional<QString> category;
        if (i % 20 != 0)
            category = config.categories[random() % categoryCount].id;
        ScheduleRule rule(QStringLiteral("rule-%1").arg(i), randomDays(random), randomWindow(random),
                          QStringLiteral("Rule %1").arg(i), category,
                          random() % 4 ? BlockMode::Exit : BlockMode::Frozen, ProtectionLevel(random() % 3));
        // Hits i = 5, 15, 25 and so on, 50 rules. None of them is a rule for every category, since
        // those have an i ending in 0.
        if (i % 10 == 5)
            rule.user = QStringLiteral("someone-else");
        config.schedules.push_back(rule);
    }
    for (int i = 0; i < breakCount; ++i) {
        config.breaks.push_back(
            ScheduleBreak(QStringLiteral("break-%1").arg(i), randomDays(random), randomWindow(random), QString()));
    }
    return config;
}

const QDateTime start(QDate(2026, 3, 4), QTime(10, 0), zone()); // a Wednesday

void BM_Resolve(benchmark::State& state)
{
    const BlockConfig config = typicalConfig();
    const std::optional<QString> user = QStringLiteral("me");
    // Overwritten on each pass; the input does not change, so the last pass stands for all.
    std::size_t active = 0;
    std::size_t websites = 0;
    for (auto _ : state) {
        const ResolvedBlock block = ScheduleResolver::resolve(config, start, user, zone());
        active = block.schedules.size();
        websites = block.websites.size();
        benchmark::DoNotOptimize(block);
    }
    state.counters["activeRules"] = double(active);
    state.counters["websites"] = double(websites);
}
BENCHMARK(BM_Resolve)->Unit(benchmark::kMicrosecond);

// Only rules for a named category active: the lookup path rather than "every category".
void BM_ResolveNamedCategories(benchmark::State& state)
{
    BlockConfig config = typicalConfig();
    for (ScheduleRule& rule : config.schedules) {
        // Only the rules without a category change; they all get the first one. Days, windows and
        // users stay as generated.
        if (!rule.categoryId)
            rule.categoryId = config.categories.front().id;
    }
    const std::optional<QString> user = QStringLiteral("me");
    for (auto _ : state)
        benchmark::DoNotOptimize(ScheduleResolver::resolve(config, start, user, zone()));
}
BENCHMARK(BM_ResolveNamedCategories)->Unit(benchmark::kMicrosecond);

// The longest search there is: 500 rules always on, so no probe in eight days finds a change.
void BM_NextChangeFullScan(benchmark::State& state)
{
    BlockConfig config = typicalConfig();
    // Rules for another user are opened to everyone too, to match the search below, which names no
    // user.
    for (ScheduleRule& rule : config.schedules) {
        rule.days = {0, 1, 2, 3, 4, 5, 6};
        rule.window = TimeWindow();
        rule.user.reset();
    }
    for (auto _ : state) {
        const auto change = ScheduleResolver::nextChange(config, start, std::nullopt, zone());
        // A change would mean the search stopped early and the time was not that of a full scan.
        if (change)
            state.SkipWithError("a change was found");
        benchmark::DoNotOptimize(change);
    }
}
BENCHMARK(BM_NextChangeFullScan)->Unit(benchmark::kMillisecond);

// Every change over a year, each search starting at the previous change.
void BM_NextChangeOverAYear(benchmark::State& state)
{
    const BlockConfig config = typicalConfig();
    const std::optional<QString> user = QStringLiteral("me");
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0), zone());
    const QDateTime end = from.addYears(1);
    std::size_t changes = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter is for one year however many passes run.
        changes = 0;
        QDateTime at = from;
        // Each search starts at the change just found, so the loop ends only because nextChange
        // returns a later moment or nothing. The last change may fall after end and is still
        // counted, as only the starting point is checked.
        while (at < end) {
            const auto change = ScheduleResolver::nextChange(config, at, user, zone());
            if (!change)
                break;
            at = *change;
            ++changes;
        }
    }
    state.counters["changes"] = double(changes);
}
// One pass is already a whole year of searches, so a single iteration is timed.
BENCHMARK(BM_NextChangeOverAYear)->Unit(benchmark::kMillisecond)->Iterations(1);

// Uses the same configuration, user and moment as BM_Resolve, so the two times can be set side by
// side.
void BM_NextOpening(benchmark::State& state)
{
    const BlockConfig config = typicalConfig();
    const std::optional<QString> user = QStringLiteral("me");
    for (auto _ : state)
        benchmark::DoNotOptimize(ScheduleResolver::nextOpening(config, start, user, zone()));
}
BENCHMARK(BM_NextOpening)->Unit(benchmark::kMicrosecond);

} // namespace
