#include "blockconfig/schedule_resolver.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <QSet>

#include "schedule/local_calendar.h"

namespace tolvane::ScheduleResolver {
namespace {

constexpr qint64 probeStepMs = 60 * 1000;
constexpr qint64 searchSpanMs = 8 * 24 * 60 * 60 * 1000LL;

bool belongs(const ScheduleRule& rule, const std::optional<QString>& user)
{
    return !rule.user || (user && *user == *rule.user);
}

// UTF-16 units ordered as the code points they encode: surrogates (the planes above the first) move
// above U+E000...U+FFFF, where plain unit order would put them below.
char16_t codePointKey(char16_t unit)
{
    if (unit < 0xD800)
        return unit;
    return unit >= 0xE000 ? char16_t(unit - 0x800) : char16_t(unit + 0x2000);
}

// Sorting the blocked lists is most of a resolve, so equal stretches are skipped four units at a time.
bool codePointLess(const QString* a, const QString* b)
{
    const char16_t* pa = reinterpret_cast<const char16_t*>(a->constData());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b->constData());
    const qsizetype common = std::min(a->size(), b->size());
    qsizetype i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= common; i += 4) {
            quint64 wa;
            quint64 wb;
            std::memcpy(&wa, pa + i, sizeof wa);
            std::memcpy(&wb, pb + i, sizeof wb);
            if (wa != wb) {
                i += std::countr_zero(wa ^ wb) / 16;
                return codePointKey(pa[i]) < codePointKey(pb[i]);
            }
        }
    }
    for (; i < common; ++i) {
        if (pa[i] != pb[i])
            return codePointKey(pa[i]) < codePointKey(pb[i]);
    }
    return a->size() < b->size();
}

// The first eight units in code-point order, packed so that comparing the numbers compares the texts as
// far as they reach; a shorter text is padded with zeros. Most comparisons end here, without touching
// the texts again.
struct SortEntry {
    quint64 high = 0;
    quint64 low = 0;
    const QString* text = nullptr;

    explicit SortEntry(const QString* s)
        : text(s)
    {
        const qsizetype n = std::min<qsizetype>(s->size(), 8);
        for (qsizetype i = 0; i < n; ++i) {
            const quint64 key = codePointKey(s->at(i).unicode());
            if (i < 4)
                high |= key << (48 - 16 * i);
            else
                low |= key << (48 - 16 * (i - 4));
        }
    }

    bool operator<(const SortEntry& other) const
    {
        if (high != other.high)
            return high < other.high;
        if (low != other.low)
            return low < other.low;
        return codePointLess(text, other.text);
    }
};

// Sorted by code point without exact repeats; only the texts that are kept are copied.
QStringList sortedUnique(const std::vector<const QString*>& texts)
{
    std::vector<SortEntry> entries(texts.begin(), texts.end());
    std::sort(entries.begin(), entries.end());
    QStringList result;
    result.reserve(qsizetype(entries.size()));
    const SortEntry* previous = nullptr;
    for (const SortEntry& entry : entries) {
        const bool repeat =
            previous && previous->high == entry.high && previous->low == entry.low && *previous->text == *entry.text;
        if (!repeat)
            result.append(*entry.text);
        previous = &entry;
    }
    return result;
}

bool anyBreakActive(const BlockConfig& config, LocalMoment local)
{
    return std::any_of(config.breaks.begin(), config.breaks.end(),
                       [&](const ScheduleBreak& pause) { return pause.isActive(local); });
}

// The state nextChange compares: which rules are active (by position) and whether blocking is on.
struct Probe {
    std::vector<std::size_t> rules;
    bool active = false;
};

void probe(const BlockConfig& config, const std::vector<std::size_t>& candidates, LocalMoment local, Probe& out)
{
    out.rules.clear();
    for (const std::size_t index : candidates) {
        if (config.schedules[index].isActive(local))
            out.rules.push_back(index);
    }
    out.active = !out.rules.empty() && !anyBreakActive(config, local);
}

bool sameRuleIds(const BlockConfig& config, const Probe& a, const Probe& b)
{
    if (a.rules == b.rules)
        return true;
    return std::equal(a.rules.begin(), a.rules.end(), b.rules.begin(), b.rules.end(),
                      [&](std::size_t x, std::size_t y) { return config.schedules[x].id == config.schedules[y].id; });
}

} // namespace

std::vector<ScheduleRule> activeSchedules(const BlockConfig& config, const QDateTime& moment,
                                          const std::optional<QString>& user, const QTimeZone& zone)
{
    const LocalMoment local = LocalMoment::of(moment, zone);
    std::vector<ScheduleRule> active;
    for (const ScheduleRule& rule : config.schedules) {
        if (belongs(rule, user) && rule.isActive(local))
            active.push_back(rule);
    }
    return active;
}

std::vector<ScheduleBreak> activeBreaks(const BlockConfig& config, const QDateTime& moment, const QTimeZone& zone)
{
    const LocalMoment local = LocalMoment::of(moment, zone);
    std::vector<ScheduleBreak> active;
    for (const ScheduleBreak& pause : config.breaks) {
        if (pause.isActive(local))
            active.push_back(pause);
    }
    return active;
}

ResolvedBlock resolve(const BlockConfig& config, const QDateTime& moment, const std::optional<QString>& user,
                      const QTimeZone& zone)
{
    // One split of the moment serves every rule and break.
    const LocalMoment local = LocalMoment::of(moment, zone);
    std::vector<ScheduleRule> active;
    for (const ScheduleRule& rule : config.schedules) {
        if (belongs(rule, user) && rule.isActive(local))
            active.push_back(rule);
    }
    if (active.empty())
        return ResolvedBlock::inactive();

    const bool everyCategory =
        std::any_of(active.begin(), active.end(), [](const ScheduleRule& rule) { return !rule.categoryId; });
    QSet<QString> wanted;
    if (!everyCategory) {
        for (const ScheduleRule& rule : active)
            wanted.insert(*rule.categoryId);
    }
    std::vector<const QString*> websites;
    std::vector<const QString*> apps;
    for (const BlockCategory& category : config.categories) {
        // remove() keeps a repeated id to its first category, as a lookup by id would.
        if (everyCategory || wanted.remove(category.id)) {
            for (const QString& website : category.websites)
                websites.push_back(&website);
            for (const QString& app : category.apps)
                apps.push_back(&app);
        }
    }

    BlockMode mode = BlockMode::Exit;
    ProtectionLevel protection = ProtectionLevel::None;
    for (const ScheduleRule& rule : active) {
        if (tolvane::strictness(rule.mode) > tolvane::strictness(mode))
            mode = rule.mode;
        if (strictness(rule.protection) > strictness(protection))
            protection = rule.protection;
    }
    const bool onBreak = anyBreakActive(config, local);
    return ResolvedBlock(sortedUnique(websites), sortedUnique(apps), std::move(active), onBreak, mode, protection);
}

int strictness(ProtectionLevel level)
{
    switch (level) {
    case ProtectionLevel::None:
        return 0;
    case ProtectionLevel::Regret:
        return 1;
    case ProtectionLevel::Strict:
        return 2;
    }
    return 0;
}

std::optional<QDateTime> nextChange(const BlockConfig& config, const QDateTime& from,
                                    const std::optional<QString>& user, const QTimeZone& zone)
{
    if (!from.isValid())
        return std::nullopt;
    // Rules that can never be active for this user are left out of every probe up front.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < config.schedules.size(); ++i) {
        if (config.schedules[i].enabled && belongs(config.schedules[i], user))
            candidates.push_back(i);
    }
    Probe current;
    probe(config, candidates, LocalMoment::of(from, zone), current);
    Probe next;
    const qint64 fromMs = from.toMSecsSinceEpoch();
    // Probes are instants; each is split in local time, so a clock change lands on the right minute.
    for (qint64 offset = probeStepMs; offset < searchSpanMs; offset += probeStepMs) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(fromMs + offset, Qt::UTC);
        probe(config, candidates, LocalMoment::of(at, zone), next);
        if (next.active != current.active || !sameRuleIds(config, next, current))
            return at.toTimeZone(zone);
    }
    return std::nullopt;
}

std::optional<Opening> nextOpening(const BlockConfig& config, const QDateTime& from, const std::optional<QString>& user,
                                   const QTimeZone& zone)
{
    std::optional<Opening> best;
    for (const ScheduleRule& rule : config.schedules) {
        if (!rule.enabled || !belongs(rule, user))
            continue;
        const std::optional<QDateTime> start = nextStart(rule, from, zone);
        if (start && (!best || *start < best->at))
            best = Opening{rule, *start};
    }
    return best;
}

std::optional<QDateTime> nextStart(const ScheduleRule& rule, const QDateTime& after, const QTimeZone& zone)
{
    return weeklyNextStart(rule.days, rule.window, after, zone);
}

} // namespace tolvane::ScheduleResolver
