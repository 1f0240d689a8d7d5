// Blocklist editing, block events and the block wall of the store.
#include "store/state_store.h"

#include "base/text.h"
#include "model/format.h"
#include "stats/stats_log.h"
#include "store/stats_summary.h"

#include <algorithm>
#include <cmath>

#include <QSet>

namespace tolvane {
namespace {

// Edits the website and app rules in the store's state, records blocks against them and holds what
// the block wall shows. State changes run as lambdas handed to mutate, whereas the wall payload
// sits in m_wall outside that state and emits its own signal. Editing methods find a rule by its
// id, which is why new rules pass through uniqueId first; recordBlock has only a label and matches
// on pattern or name instead. New rules and block events go in at the front, so both lists run
// newest first.
constexpr std::size_t maxRecentBlocks = 20;

// The result points into the vector, so use it before anything is inserted or erased there; the
// callers finish with it inside one mutate lambda. It is null when no rule has the id.
template <class Rule>
Rule* findById(std::vector<Rule>& rules, const QString& id)
{
    auto it = std::find_if(rules.begin(), rules.end(), [&](const Rule& rule) { return rule.id == id; });
    return it == rules.end() ? nullptr : &*it;
}

template <class Rule>
QSet<QString> idsOf(const std::vector<Rule>& rules)
{
    QSet<QString> ids;
    for (const Rule& rule : rules)
        ids.insert(rule.id);
    return ids;
}

// Rows, switches and deletions find a rule by its id, so a new rule never takes one already listed
// (two rules made in one millisecond, or an imported rule that happens to carry it): it gets the
// first free "-n" suffix instead.
QString uniqueId(const QString& id, const QSet<QString>& taken)
{
    if (!taken.contains(id))
        return id;
    // Ends because taken is finite. With "a" and "a-1" taken, "a" becomes "a-2".
    for (qint64 n = 1;; ++n) {
        const QString candidate = id + u'-' + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace

// The stored id may differ from the one in item when that is already listed, so look the new rule
// up in the state instead of reusing the passed id.
void StateStore::addBlocklistItem(const BlocklistItem& item)
{
    mutate([&](AppState& s) {
        if (const auto* site = std::get_if<WebsiteRule>(&item.rule)) {
            WebsiteRule rule = *site;
            rule.id = uniqueId(rule.id, idsOf(s.blocklist.websites));
            s.blocklist.websites.insert(s.blocklist.websites.begin(), std::move(rule));
        } else {
            AppRule rule = std::get<AppRule>(item.rule);
            rule.id = uniqueId(rule.id, idsOf(s.blocklist.apps));
            s.blocklist.apps.insert(s.blocklist.apps.begin(), std::move(rule));
        }
    });
    showToast(QStringLiteral("已添加黑名单规则"));
}

void StateStore::addBlocklistWebsites(const QStringList& patterns)
{
    // Patterns are compared as exact strings, and a disabled rule counts as existing too.
    QSet<QString> existing;
    for (const WebsiteRule& rule : m_state.blocklist.websites)
        existing.insert(rule.pattern);
    QStringList kept;
    for (const QString& pattern : patterns) {
        if (!existing.contains(pattern))
            kept.append(pattern);
    }
    if (kept.isEmpty()) {
        showToast(QStringLiteral("所选网站已在黑名单中"));
        return;
    }
    const qint64 ms = now().toMSecsSinceEpoch();
    // Each new id joins this set at once, so the batch cannot collide with itself or with the
    // list. At ms 1000 two patterns get "w1000-0" and "w1000-1"; were "w1000-0" already listed,
    // the first would get "w1000-0-1".
    QSet<QString> taken = idsOf(m_state.blocklist.websites);
    std::vector<WebsiteRule> rules;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QString id = uniqueId(QStringLiteral("w%1-%2").arg(ms).arg(i), taken);
        taken.insert(id);
        // Initialised by position, so the values must follow the member order of WebsiteRule.
        rules.push_back({id, kept.at(i), RuleType::Domain, std::nullopt, true, 0, {}});
    }
    // One insert for the whole batch keeps the given order, with the first pattern on top, and
    // changes the state once.
    mutate([&](AppState& s) { s.blocklist.websites.insert(s.blocklist.websites.begin(), rules.begin(), rules.end()); });
    showToast(QStringLiteral("已添加 %1 个网站").arg(kept.size()));
}

void StateStore::toggleBlocklistItem(BlocklistTab tab, const QString& id)
{
    mutate([&](AppState& s) {
        if (tab == BlocklistTab::Websites) {
            // An id that is no longer listed leaves the rules as they are.
            if (WebsiteRule* rule = findById(s.blocklist.websites, id))
                rule->enabled = !rule->enabled;
        } else if (AppRule* rule = findById(s.blocklist.apps, id)) {
            rule->enabled = !rule->enabled;
        }
    });
}

void StateStore::removeBlocklistItem(BlocklistTab tab, const QString& id)
{
    mutate([&](AppState& s) {
        if (tab == BlocklistTab::Websites)
            std::erase_if(s.blocklist.websites, [&](const WebsiteRule& rule) { return rule.id == id; });
        else
            std::erase_if(s.blocklist.apps, [&](const AppRule& rule) { return rule.id == id; });
    });
    showToast(QStringLiteral("已删除规则"));
}

void StateStore::addBlocklistException(const QString& id, const QString& exception)
{
    const QString trimmed = trimWhitespace(exception);
    if (trimmed.isEmpty())
        return;
    mutate([&](AppState& s) {
        WebsiteRule* rule = findById(s.blocklist.websites, id);
        // Compares the trimmed text, so " a " is not added beside "a".
        if (rule && !rule->exceptions.contains(trimmed))
            rule->exceptions.append(trimmed);
    });
}

void StateStore::removeBlocklistException(const QString& id, const QString& exception)
{
    mutate([&](AppState& s) {
        // Matches the exact stored text without trimming, so pass the exception as the rule holds
        // it.
        if (WebsiteRule* rule = findById(s.blocklist.websites, id))
            rule->exceptions.removeAll(exception);
    });
}

QStringList StateStore::enabledWebsitePatterns() const
{
    return m_state.blocklist.enabledPatterns();
}

std::map<QString, QStringList> StateStore::websiteExceptions() const
{
    return m_state.blocklist.exceptionsByPattern();
}

QStringList StateStore::enabledAppProcesses() const
{
    return m_state.blocklist.enabledProcessNames();
}

void StateStore::recordBlock(const QString& label, BlockKind kind)
{
    const QString time = Format::timeOfDay(now(), m_zone);
    mutate([&](AppState& s) {
        if (kind == BlockKind::Website) {
            // Only the first rule with this pattern gets the hit. A label that matches no rule
            // counts no hit but is still added to the recent blocks below.
            auto it = std::find_if(s.blocklist.websites.begin(), s.blocklist.websites.end(),
                                   [&](const WebsiteRule& rule) { return rule.pattern == label; });
            if (it != s.blocklist.websites.end())
                ++it->hits;
        } else {
            auto it = std::find_if(s.blocklist.apps.begin(), s.blocklist.apps.end(), [&](const AppRule& rule) {
                return rule.processName == label || rule.name == label;
            });
            if (it != s.blocklist.apps.end())
                ++it->hits;
        }
        // Only the stored copy loses its format characters; the matching above needs the label as
        // it came, since rules are compared by exact text.
        s.recentBlocks.insert(s.recentBlocks.begin(), RecentBlock::create(withoutFormatCharacters(label), kind, time));
        // The newest entry is at the front, so shrinking drops the oldest: a 21st block pushes out
        // the last one.
        if (s.recentBlocks.size() > maxRecentBlocks)
            s.recentBlocks.resize(maxRecentBlocks);
    });
}

void StateStore::openWall(const QString& label, BlockKind kind)
{
    // Replaces the payload of a wall that is already open, so the latest block is the one shown.
    m_wall = WallPayload{withoutFormatCharacters(label), kind};
    Q_EMIT wallChanged();
}

void StateStore::closeWall()
{
    m_wall.reset();
    Q_EMIT wallChanged();
}

qint64 StateStore::savedMinutes(qint64 blocked)
{
    // Half a minute per block, with halves rounded away from zero: 3 blocks give 1.5 and return 2,
    // 4 return 2.
    return qint64(std::llround(double(blocked) * 0.5));
}

void StateStore::applyStats(const StatsLog& log)
{
    // One reading of the clock serves both the day and the summary, so they cannot fall on
    // different sides of midnight. The day is taken in the log's own time zone, not in m_zone.
    const QDateTime at = now();
    m_statsDay = at.toTimeZone(log.timeZone()).date(); // before the change is published: the redraw reads it
    const Stats summary = statsSummary(log, at);
    mutate([&](AppState& s) { s.stats = summary; });
}

} // namespace tolvane
