#pragma once

#include "model/app_state.h"

#include <optional>

#include <QString>

namespace tolvane {

// What the block wall shows above its lower blocks, derived afresh from the payload and the state.
struct WallDisplay {
    static constexpr qsizetype maxTitleLength = 200;
    static constexpr qsizetype maxSubtitleLength = 2000;

    enum class Actions {
        Release,  // a temporary release, then back
        Penalty,  // the penalty unlock, then back
        BackOnly, // a strict session that is not forced
    };

    bool isSite = true;
    bool active = false;
    bool forced = false;
    bool locked = false;
    qint64 penalty = 1;
    QString systemLine;
    QString badge;
    QString title;
    QString targetLine;
    std::optional<QString> subtitle;
    QString modeLabel;
    Actions actions = Actions::Release;

    static WallDisplay of(const WallPayload& wall, const AppState& state);

    bool operator==(const WallDisplay&) const = default;
};

} // namespace tolvane
