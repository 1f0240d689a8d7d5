// What keeps an import out: what the store would refuse before anything is written.
#include "store/state_store.h"

#include "stats/stats_log.h"
#include "store/stats_summary.h"
#include "transfer/transfer.h"

namespace tolvane {

bool StateStore::switchOffUnprotectedStrictMode(Settings& settings, bool passwordSet)
{
    if (!settings.strictModeNeedsPassword() || passwordSet)
        return false;
    settings.forcedFocus = false;
    return true;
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
        next.stats = statsSummary(firstRun, now());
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

} // namespace tolvane
