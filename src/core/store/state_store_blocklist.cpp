// Blocklist editing, block events and the block wall of the store.
#include "store/state_store.h"

#include "base/text.h"
#include "log/log.h"
#include "model/format.h"
#include "platform/app_paths.h"
#include "platform/system_error.h"
#include "stats/stats_log.h"
#include "transfer/transfer.h"

#include <algorithm>
#include <cmath>

#include <QSet>

namespace tolvane {
namespace {

constexpr std::size_t maxRecentBlocks = 20;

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
    for (qint64 n = 1;; ++n) {
        const QString candidate = id + u'-' + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

// The statistics summary of the state, as the screen shows it at `at`.
Stats summaryOf(const StatsLog& log, const QDateTime& at)
{
    const std::vector<DailyBucket> daily = log.daily(7, at);
    const StatsLog::TopBlocked top = log.topBlocked(5);
    const StatTotals& totals = log.allTotals();
    Stats stats;
    stats.weekly.clear();
    stats.focusMinutes.clear();
    for (const DailyBucket& bucket : daily) {
        stats.weekly.push_back(bucket.blocked);
        stats.focusMinutes.push_back(bucket.focusMinutes());
    }
    stats.todayBlocks = daily.empty() ? 0 : daily.back().blocked;
    stats.todaySavedMin = StateStore::savedMinutes(stats.todayBlocks);
    for (const RankedCount& host : top.hosts)
        stats.topSites.push_back({host.name, host.count});
    for (const RankedCount& app : top.apps)
        stats.topApps.push_back({app.name, app.count});
    const double sum = double(totals.blocked) + double(totals.unlockFailed);
    stats.blockRate = sum < 1 ? 0 : qint64(std::llround(100.0 * double(totals.blocked) / sum));
    return stats;
}

// Imported strict mode whose unlock asks for a password stays off until one is set; true when it was on.
bool switchOffUnprotectedStrictMode(Settings& settings, bool passwordSet)
{
    if (!settings.strictModeNeedsPassword() || passwordSet)
        return false;
    settings.forcedFocus = false;
    return true;
}

} // namespace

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
    QSet<QString> taken = idsOf(m_state.blocklist.websites);
    std::vector<WebsiteRule> rules;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QString id = uniqueId(QStringLiteral("w%1-%2").arg(ms).arg(i), taken);
        taken.insert(id);
        rules.push_back({id, kept.at(i), RuleType::Domain, std::nullopt, true, 0, {}});
    }
    mutate([&](AppState& s) { s.blocklist.websites.insert(s.blocklist.websites.begin(), rules.begin(), rules.end()); });
    showToast(QStringLiteral("已添加 %1 个网站").arg(kept.size()));
}

void StateStore::toggleBlocklistItem(BlocklistTab tab, const QString& id)
{
    mutate([&](AppState& s) {
        if (tab == BlocklistTab::Websites) {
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
        if (rule && !rule->exceptions.contains(trimmed))
            rule->exceptions.append(trimmed);
    });
}

void StateStore::removeBlocklistException(const QString& id, const QString& exception)
{
    mutate([&](AppState& s) {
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
        s.recentBlocks.insert(s.recentBlocks.begin(), RecentBlock::create(withoutFormatCharacters(label), kind, time));
        if (s.recentBlocks.size() > maxRecentBlocks)
            s.recentBlocks.resize(maxRecentBlocks);
    });
}

void StateStore::openWall(const QString& label, BlockKind kind)
{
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
    return qint64(std::llround(double(blocked) * 0.5));
}

void StateStore::applyStats(const StatsLog& log)
{
    const QDateTime at = now();
    m_statsDay = at.toTimeZone(log.timeZone()).date(); // before the change is published: the redraw reads it
    const Stats summary = summaryOf(log, at);
    mutate([&](AppState& s) { s.stats = summary; });
}

bool StateStore::importable(const ExportBundle& bundle)
{
    // What an export offers, an application at its first start imports: its state is the first-run one
    // (the demo schedules, rules and statistics), its statistics log empty, and it has no unlock password.
    // Measured as the import makes it, cleaning and all: a cleaning may lengthen a part (an exception
    // lower-cased, an emptied theme list given the default themes).
    AppState next = AppState::seeded();
    Transfer::apply(bundle, next);
    switchOffUnprotectedStrictMode(next.settings, false);
    if (bundle.stats) {
        StatsLog firstRun(StatsConstants::maxEvents, m_statsLog ? m_statsLog->timeZone() : m_zone);
        Transfer::applyStats(bundle, firstRun);
        next.stats = summaryOf(firstRun, now());
    }
    return m_encoder.fileBytes(next).has_value();
}

std::optional<TransferError> StateStore::importRefusal(const AppState& next, std::optional<QByteArray>& bytes)
{
    // The lock guards the rules and itself: an import may change neither while it holds.
    const bool touchesLock =
        next.blocklist != m_state.blocklist || next.settings.lockBlacklist != m_state.settings.lockBlacklist;
    if (blacklistLocked() && touchesLock)
        return TransferError::blocklistLocked();
    bytes = m_encoder.fileBytes(next);
    if (!bytes)
        return TransferError::tooLarge();
    return std::nullopt;
}

// Both files are written beside their places before either takes its place, so a disk without room for
// both leaves both as they were. The state goes in first: should the statistics then fail to, the running
// state is written back.
std::optional<TransferError> StateStore::writeImport(const QByteArray& state, const StatsLog* merged)
{
    const auto refusal = [this](const QString& what, const QString& error, TransferError otherwise) {
        m_log.error(what, error);
        return reportsNoRoom(error) ? TransferError::diskFull() : otherwise;
    };
    const QString stateFailure = QStringLiteral("could not save the imported state");
    const QString statsFailure = QStringLiteral("could not save the imported statistics");
    std::variant<FileReplace::Staged, QString> stagedState = StateFile::stageBytes(m_fileUrl, state);
    if (const QString* error = std::get_if<QString>(&stagedState))
        return refusal(stateFailure, *error, TransferError::stateNotSaved());
    std::optional<std::variant<FileReplace::Staged, QString>> stagedStats;
    if (merged) {
        stagedStats.emplace(merged->stage(AppPaths::statsFile()));
        if (const QString* error = std::get_if<QString>(&*stagedStats))
            return refusal(statsFailure, *error, TransferError::statsNotSaved());
    }
    if (const std::optional<QString> error = std::get<FileReplace::Staged>(stagedState).commit())
        return refusal(stateFailure, *error, TransferError::stateNotSaved());
    if (stagedStats) {
        if (const std::optional<QString> error = std::get<FileReplace::Staged>(*stagedStats).commit()) {
            saveNow();
            return refusal(statsFailure, *error, TransferError::statsNotSaved());
        }
    }
    return std::nullopt;
}

std::variant<std::vector<TransferSection>, TransferError> StateStore::importBundle(const ExportBundle& bundle)
{
    // An import could switch protection off or empty the blocklist: never while a session runs. Every
    // part is prepared and checked first, so a refused import changes nothing.
    std::optional<TransferError> refused = Transfer::refusal(m_state);
    AppState next = m_state;
    std::vector<TransferSection> applied;
    bool strictSwitchedOff = false;
    std::optional<StatsLog> merged;
    std::optional<QByteArray> bytes;
    if (!refused) {
        applied = Transfer::apply(bundle, next);
        strictSwitchedOff = switchOffUnprotectedStrictMode(next.settings, hasPassword());
        if (m_statsLog && bundle.stats) {
            merged = *m_statsLog;
            Transfer::applyStats(bundle, *merged);
            // The state is measured with the summary of the merged statistics, which it is saved with.
            next.stats = summaryOf(*merged, now());
        }
        refused = importRefusal(next, bytes);
    }
    // The import is done once both files hold it: a kill after the toast keeps it whole.
    if (!refused)
        refused = writeImport(*bytes, merged ? &*merged : nullptr);
    if (refused) {
        showToast(refused->toast());
        return *refused;
    }
    if (strictSwitchedOff)
        m_log.warn(QStringLiteral("the imported strict mode needs an unlock password; switched it off"));
    // The file holds the state with every change made before it: no save is pending.
    m_saveTimer->stop();
    m_state = std::move(next);
    Q_EMIT stateChanged(m_state);
    noteSave(std::nullopt, true);
    if (merged) {
        *m_statsLog = std::move(*merged);
        applyStats(*m_statsLog);
        applied.push_back(TransferSection::Stats);
    }
    return applied;
}

} // namespace tolvane
