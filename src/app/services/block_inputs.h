#pragma once

#include "enforcement/block_targets.h"
#include "extension/extension_state.h"
#include "model/app_state.h"
#include "model/tamper_policy.h"

#include <optional>

#include <QMap>
#include <QStringList>

namespace tolvane {

// What the engine and the extension take from the blocklist, worked out again only when it changed: a
// session's every second changes the state, seldom its rules.
class BlocklistTargets {
public:
    void follow(const Blocklist& blocklist);

    const QStringList& websites() const { return m_websites; }
    const QStringList& apps() const { return m_apps; }
    const QMap<QString, QStringList>& exceptions() const { return m_exceptions; }

private:
    std::optional<Blocklist> m_source;
    QStringList m_websites;
    QStringList m_apps;
    QMap<QString, QStringList> m_exceptions;
};

// What the blocking engine acts on; the engine synchronises only when this value changes.
struct BlockInputs {
    BlockTargets targets;
    bool active = false;
    TamperPolicy tamper;

    // Enabled patterns and process names in list order, as stored (no trimming or de-duplication).
    static BlockInputs from(const AppState& state);
    static BlockInputs from(const AppState& state, const BlocklistTargets& targets);

    bool operator==(const BlockInputs&) const = default;
};

// The block state the browser extension is served for this application state.
ExtensionState extensionStateFrom(const AppState& state);
ExtensionState extensionStateFrom(const AppState& state, const BlocklistTargets& targets);

} // namespace tolvane
