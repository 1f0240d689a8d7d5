// Writing an import: both files take it, or neither does.
#include "store/state_store.h"

#include "log/log.h"
#include "platform/app_paths.h"
#include "platform/system_error.h"
#include "stats/stats_log.h"
#include "store/stats_summary.h"
#include "transfer/transfer.h"

namespace tolvane {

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
            next.stats = statsSummary(*merged, now());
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
